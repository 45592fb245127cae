// Money: a cash pickup. The squad (its own "Player" collider or any "Player_Insect") touching it adds
// CashValue to the stored wallet, bursts into cash, plays the collect sound and removes the pickup.
// Bullets fly through it.
// Guarantees: one pickup pays once: the squad's root and an insect entering it in the same physics
// step (before the deferred destroy) add the value a single time; anything else touching it is
// ignored and does not use it up.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "game/combat/bullet_not_interactable.h"

namespace sr {
class Collider;
}

namespace game {

class Money : public sr::Component, public Bullet_NotInteractable {
 public:
  std::int32_t CashValue = 10;  // set on the template

  void OnTriggerEnter(sr::Collider& other) override;

  bool collected() const { return collected_; }

 private:
  bool collected_ = false;
};

}  // namespace game
