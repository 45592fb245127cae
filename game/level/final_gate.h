// Final_Gate: the merge gate near the end of a level. The squad's own collider ("Player") entering
// it gives a haptic pulse and raises OnEnterMergeGate, on which the squad melts its joined insects
// into the leader.
// Guarantees: the gate acts once per level (a squad pushed back through it does not melt twice);
// single squad insects, bullets and anything else are ignored; bullets fly through it.
#pragma once

#include "engine/core/component.h"
#include "game/combat/bullet_not_interactable.h"

namespace sr {
class Collider;
}

namespace game {

class Final_Gate : public sr::Component, public Bullet_NotInteractable {
 public:
  void OnTriggerEnter(sr::Collider& other) override;
  bool IsUsed() const { return used_; }

 private:
  bool used_ = false;
};

}  // namespace game
