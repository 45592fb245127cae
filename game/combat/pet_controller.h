// Pet_Controller: the squad's pet companion. It travels with the squad, hidden, until the squad
// reaches the pet pickup; then its model shows, its shoot point joins the squad's volleys (one more
// bullet each), and it walks while the mission runs and idles once the mission is passed or failed.
// Guarantees: the animator and shoot point are found at start, inactive ones included, so a hidden
// pet is complete; every call of ActivatePet appends the shoot point once more (the shooter's next
// rebuild keeps it only while the pet is among the squad's active descendants).
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/combat/shoot_point.h"
#include "game/core/execution_order.h"

namespace game {

class Pet_Controller : public sr::Component {
 public:
  inline static Pet_Controller* instance = nullptr;

  int ExecutionOrder() const override { return order::Pet_Controller; }
  void Awake() override { instance = this; }
  void Start() override;
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

  // The pet joins: a pulse, its shoot point appended to the squad's, its model shown, walking if
  // the mission runs.
  void ActivatePet();

  // Event handlers: the pet idles after the mission ends.
  void OnMissionFail();
  void OnMissionPass();

  bool isShown() const;
  game::Shoot_Point* shootPoint() const { return Shoot_Point.Get(); }
  sr::Animator* animator() const { return Pet_Animator.Get(); }

 private:
  void SetTrigger(const char* trigger);

  sr::Ref<sr::Animator> Pet_Animator;
  sr::Ref<game::Shoot_Point> Shoot_Point;
};

}  // namespace game
