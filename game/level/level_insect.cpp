// Level_Insect: damage, the push-back and the three ways down.
#include "game/level/level_insect.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/combat/bullet.h"
#include "game/combat/particle_manager.h"
#include "game/level/grid_area_manager.h"
#include "game/level/health_text.h"
#include "game/level/level_human.h"
#include "game/player/character_controller.h"
#include "game/ui/cash_manager.h"
#include "game/ui/haptic_gate.h"
#include "game/ui/sound_manager.h"

namespace game {

void Level_Insect::Start() {
  totalHealth = Health;
  ShowF1(Text_Health.Get(), Health);
  captureTweens.clear();
  // Only the capture animation waits for the capture; the hit jolt and a carried figure's
  // struggling keep playing.
  // Found once, so a hit walks no tree and allocates nothing.
  hitTweens_.clear();
  for (sr::TweenAnimation* tween : GetComponentsInChildren<sr::TweenAnimation>()) {
    if (tween->id == HitTweenId) hitTweens_.emplace_back(tween);
    if (tween->id != CaptureTweenId) continue;
    // Held back until the capture: stopped before it has moved, so the capture plays it from its
    // rest pose exactly as a paused one would resume, and meanwhile the tween system has nothing of
    // it to visit each frame.
    tween->Kill();
    captureTweens.emplace_back(tween);
  }
  human_ = GetComponentInChildren<Level_Human>();
  // The cash this insect may drop is made now, so the kill clones nothing.
  if (Cash_Manager* cash = Cash_Manager::instance) cash->ReserveCashDrop();
  if (NetBall_1) NetBall_1->gameObject().SetActive(false);
  if (NetBall_2) NetBall_2->gameObject().SetActive(false);
}

void Level_Insect::OnTriggerEnter(sr::Collider& other) {
  sr::GameObject& who = other.gameObject();
  if (Bullet* bullet = who.GetComponent<Bullet>()) {
    Health -= bullet->Power;
    ShowF1(Text_Health.Get(), Health);
    DeathCheck(other);
    if (!down_)
      for (const auto& tween : hitTweens_)
        if (tween && tween->isActiveAndEnabled()) tween->Restart();
    return;
  }
  if (auto* squad = who.GetComponent<Character_Controller>(); squad && !IsCollided) {
    squad->KnockBackCharacter();
    if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->Hurt, 1.0f);
    IsCollided = true;
  }
}

void Level_Insect::DeathCheck(sr::Collider& bullet) {
  Level_Human* human = human_ && human_->gameObject().activeInHierarchy() ? human_.Get() : nullptr;
  if (Health < totalHealth) {
    if (human) human->ResetToInitialPositions();
    if (NetBall_1) NetBall_1->gameObject().SetActive(true);
  }
  // A second bullet of the killing step finds the insect already down: its outcome (and its cash)
  // happens once.
  if (Health > DownHealth || down_) return;
  down_ = true;
  if (Grid_Area_Manager::Instance) Capture();
  else if (human) Fall(bullet.transform());
  else Die(bullet.transform());
  HapticPulse(*this);
}

void Level_Insect::Fall(sr::Transform& bullet) {
  if (Text_Health) Text_Health->gameObject().SetActive(false);
  DisableCollider();
  // The drop is placed where the bullet stands when the insect has tipped over. The bullet is held
  // here rather than in the callback, which then fits in the function's own storage: a fall
  // allocates nothing.
  fallShot_ = &bullet;
  sr::TweenLocalRotation(transform(), glm::quat(glm::radians(glm::vec3(-90.0f, 0.0f, 0.0f))), FallSeconds)
      .OnComplete([this] {
        if (sr::Transform* shot = fallShot_.Get()) DropCashAndBleed(*shot);
        else if (Particle_Manager* particles = Particle_Manager::instance) particles->Spawn_BloodParticle(transform());
        runtime().Destroy(&gameObject());
      });
}

void Level_Insect::Capture() {
  // Whatever moves the insect in the level (a holder's motion) stops; the grid moves it now.
  if (auto* holderMotion = GetComponentInParent<sr::TweenAnimation>()) holderMotion->Kill();
  if (Text_Visual) Text_Visual->SetActive(false);
  if (NetBall_2) NetBall_2->gameObject().SetActive(true);
  for (const auto& tween : captureTweens)
    if (tween) tween->Play();
  DisableCollider();
  Grid_Area_Manager::Instance->MoveToMergeArea(transform(), Insect_Level);
}

void Level_Insect::DisableCollider() {
  if (auto* collider = GetComponent<sr::Collider>()) collider->SetEnabled(false);
}

void Level_Insect::DropCashAndBleed(sr::Transform& bullet) {
  if (Cash_Manager* cash = Cash_Manager::instance) cash->SpawnCash_Prefab(bullet);
  if (Particle_Manager* particles = Particle_Manager::instance) particles->Spawn_BloodParticle(transform());
}

void Level_Insect::Die(sr::Transform& bullet) {
  DisableCollider();
  DropCashAndBleed(bullet);
  runtime().Destroy(&gameObject());
}

}  // namespace game
