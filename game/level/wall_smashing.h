// Wall_Smashing: the line where the wall-smashing stretch begins. The squad ("Player" or any
// "Player_Insect") crossing it asks for the WallSmashing state, once per such contact (the state
// only switches cameras, so repeats are harmless).
#pragma once

#include "engine/core/component.h"
#include "game/combat/bullet_not_interactable.h"

namespace sr {
class Collider;
}

namespace game {

// Bullets fly through it.
class Wall_Smashing : public sr::Component, public Bullet_NotInteractable {
 public:
  void OnTriggerEnter(sr::Collider& other) override;
};

}  // namespace game
