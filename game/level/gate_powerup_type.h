// Gate_Powerup_Type: which live firing value a power-up gate changes, and its label.
// Guarantees: the values are fixed (stored and compared as 32-bit integers); every value has a name.
#pragma once

#include <cstdint>

namespace game {

enum class Gate_Powerup_Type : std::int32_t { Power = 0, Range = 1, FireRate = 2 };

// "Power", "Range" or "FireRate".
const char* GatePowerupName(Gate_Powerup_Type type);

}  // namespace game
