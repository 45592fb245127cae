// Money: a cash pickup. The squad (its own "Player" collider or any "Player_Insect") touching it adds
// CashValue to the stored wallet, bursts into cash, plays the collect sound and removes the pickup.
// Bullets fly through it.
// Guarantees: one pickup pays once: the squad's root and an insect entering it in the same physics
// step (before the deferred destroy) add the value a single time; anything else touching it is
// ignored and does not use it up. A pooled pickup (dropped cash) switches itself off instead of
// going, and Rearm makes it a fresh pickup again when its pool hands it out.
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
  // Set by the pool that owns this pickup: once collected it is switched off, to be handed out again.
  bool returnsToPool = false;

  void OnTriggerEnter(sr::Collider& other) override;
  // Uncollected again, its collider on: a pooled pickup as it is handed out.
  void Rearm();

  bool collected() const { return collected_; }

 private:
  bool collected_ = false;
};

}  // namespace game
