// The bullet template: a small glowing capsule with a short trail, a trigger ball on a body whose
// velocity the Bullet drives, on the bullet layer. Its colour is white; the pool tints each clone in
// the colour of the player's skin.
#pragma once

#include "engine/core/runtime.h"

namespace content {

inline constexpr const char* kBulletTemplate = "Bullet";

void RegisterBulletTemplate(sr::Runtime& runtime);

}  // namespace content
