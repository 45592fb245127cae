// Shoot_Point: marks a muzzle. Its world position and rotation are where a bullet starts and the
// way it flies (the bullet flies along the point's forward axis). Carries no data of its own.
#pragma once

#include "engine/core/component.h"

namespace game {

class Shoot_Point : public sr::Component {};

}  // namespace game
