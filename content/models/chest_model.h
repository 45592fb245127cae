// Chest model: a wooden chest with gold bands whose lid opens on a hinge along its back edge.
// Guarantees: the root stands on y = 0 with its lock towards -Z; "Base" holds the box, "Lid" is the
// hinge pivot (at the top back edge) holding the lid parts, so rotating "Lid" about its local +X
// by a positive angle lifts the front of the lid; "Inside" marks where a reward appears.
#pragma once

#include "engine/core/runtime.h"

namespace content {

sr::GameObject& BuildChest(sr::Runtime& runtime, sr::Transform* parent, float width = 1.6f);

// Opens the lid to `amount` (0 closed, 1 fully open at 110 degrees). Returns false when `chest` has
// no lid.
bool SetChestOpen(sr::GameObject& chest, float amount);
inline constexpr float kChestOpenDegrees = 110.0f;

}  // namespace content
