// Pet: the pet pickup on the path. The squad's own collider ("Player") reaching it makes the pet
// companion join, and the pickup is gone; single squad insects brushing it do nothing.
// Guarantees: bullets fly through it; it acts once (it deactivates itself on the contact).
#pragma once

#include "engine/core/component.h"
#include "game/combat/bullet_not_interactable.h"

namespace sr {
class Collider;
}

namespace game {

class Pet : public sr::Component, public Bullet_NotInteractable {
 public:
  void OnTriggerEnter(sr::Collider& other) override;
};

}  // namespace game
