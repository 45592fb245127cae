// BreakLogic: hits, the break and the squad's contact. The pass request goes to the state machine on
// every squad contact; the state machine acts on the first pass of a scene only.
#include "game/level/break_logic.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/canvas.h"
#include "engine/tween/tweens.h"
#include "game/combat/bullet.h"
#include "game/core/game_controller.h"
#include "game/level/health_text.h"
#include "game/level/level.h"
#include "game/ui/sound_manager.h"

namespace game {

void BreakLogic::Start() {
  if (!Text) FindText();
  // Found once, so a hit walks no tree and allocates nothing.
  hitTweens_.clear();
  for (sr::TweenAnimation* tween : GetComponentsInChildren<sr::TweenAnimation>())
    if (tween->id == HitTweenId) hitTweens_.emplace_back(tween);
}

void BreakLogic::FindText() { Text = GetComponentInChildren<sr::Text>(true); }

void BreakLogic::OnTriggerEnter(sr::Collider& other) {
  sr::GameObject& who = other.gameObject();
  if (Bullet* bullet = who.GetComponent<Bullet>()) {
    Health -= bullet->Power;
    CheckHealth();
    if (!broken_)
      for (const auto& tween : hitTweens_)
        if (tween && tween->isActiveAndEnabled()) tween->Restart();
    return;
  }
  if (who.CompareTag("Player") || who.CompareTag("Player_Insect")) {
    if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->Hit_Effect_Sound, 1.0f);
    if (Game_Controller::Instance) Game_Controller::Instance->changeGameState(GameState::MissionPass);
  }
}

void BreakLogic::CheckHealth() {
  if (!Text) FindText();
  if (!Text) {
    const Level* level = GetComponentInParent<Level>();
    const std::string& label = level ? level->CanvasObject_ForWalls : std::string();
    if (!label.empty() && runtime().TryInstantiate(label, &transform(), "BreakLogic " + gameObject().name)) FindText();
  }
  if (Health <= DownHealth) {
    if (!broken_) Break();
    return;
  }
  ShowF1(Text.Get(), Health);
}

void BreakLogic::Break() {
  broken_ = true;
  if (Money) {
    sr::TweenLocalPosition(*Money, glm::vec3(0.0f), MoneySlideSeconds);
    // The reward's own motions wait while it is hidden in the block: they play from here.
    Money->gameObject().ForEachInChildren<sr::TweenAnimation>([](sr::TweenAnimation& motion) { motion.Play(); });
  }
  for (const auto& effect : particle_Systems)
    if (effect) effect->SetActive(true);
  if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->Wall_Smash, 1.0f);
  if (auto* collider = GetComponent<sr::Collider>()) collider->SetEnabled(false);
  if (auto* renderer = GetComponent<sr::MeshRenderer>()) renderer->SetEnabled(false);
  if (Visual) Visual->SetActive(false);
  // The label keeps its last value but goes with the block: a number over rubble reads as a block
  // still to shoot.
  if (sr::Text* label = Text.Get()) {
    if (auto* canvas = label->GetComponentInParent<sr::Canvas>()) canvas->gameObject().SetActive(false);
    else label->SetEnabled(false);
  }
}

}  // namespace game
