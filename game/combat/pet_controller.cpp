/*
 * Start looks up the animator and muzzle and subscribes to the mission's end; ActivatePet later
 * hands the muzzle to the shooter and shows the model. Start has to come first, since a muzzle not
 * yet found is left out of the volleys.
 */
#include "game/combat/pet_controller.h"

#include "engine/core/game_object.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/game_controller.h"
#include "game/ui/haptic_gate.h"

namespace game {

void Pet_Controller::Start() {
  Pet_Animator = GetComponentInChildren<sr::Animator>(true);
  Shoot_Point = GetComponentInChildren<game::Shoot_Point>(true);
  if (Game_Controller* gc = Game_Controller::Instance) {
    gc->OnMissionFail.Add(this, [this] { OnMissionFail(); });
    gc->OnMissionPass.Add(this, [this] { OnMissionPass(); });
  }
}

void Pet_Controller::ActivatePet() {
  HapticPulse(*this);
  Shooting_Mechanic* shooter = Shooting_Mechanic::instance;
  if (shooter && Shoot_Point) shooter->shootPoints.emplace_back(Shoot_Point.Get());
  // The model must stay the first child, as isShown reads the same one.
  if (sr::Transform* model = transform().GetChild(0)) model->gameObject().SetActive(true);
  if (shooter && shooter->IsMissionStarted) SetTrigger("Walk");
}

bool Pet_Controller::isShown() const {
  const sr::Transform* model = transform().GetChild(0);
  return model && model->gameObject().activeSelf();
}

void Pet_Controller::SetTrigger(const char* trigger) {
  // A pet without an animator still joins and shoots; its triggers are dropped.
  if (Pet_Animator) Pet_Animator->SetTrigger(trigger);
}

void Pet_Controller::OnMissionFail() { SetTrigger("Idle"); }
void Pet_Controller::OnMissionPass() { SetTrigger("Idle"); }

}  // namespace game
