/*
 * Turns a power-up kind into its fixed label; a value outside the enum reads "Power".
 */
#include "game/level/gate_powerup_type.h"

namespace game {

const char* GatePowerupName(Gate_Powerup_Type type) {
  switch (type) {
    case Gate_Powerup_Type::Power: return "Power";
    case Gate_Powerup_Type::Range: return "Range";
    case Gate_Powerup_Type::FireRate: return "FireRate";
  }
  return "Power";
}

}  // namespace game
