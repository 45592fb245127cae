// The bot waits a moment after each screen appears (panels slide and fade in), then presses the one
// button that moves the game on. While running it keeps one finger on the lower half of the screen
// and drags towards the x it wants the squad at.
#include "content/autoplay_bot.h"

#include "content/ui/ui_names.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/ui/button.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"

namespace content {

namespace {
constexpr float kReactSeconds = 0.6f;  // a person's glance before pressing what appeared
}

AutoplayBot::AutoplayBot(sr::Runtime& runtime, std::uint64_t seed) : rt_(runtime), random_(seed) {}

float AutoplayBot::runSeconds() const { return running_ ? rt_.time().time - runStartedAt_ : 0.0f; }

bool AutoplayBot::TryClick(const char* buttonName) {
  sr::GameObject* go = rt_.Find(buttonName);
  if (!go) return false;
  auto* button = go->GetComponent<sr::Button>();
  if (!button || !button->isActiveAndEnabled() || !button->interactable) return false;
  const float now = rt_.time().unscaledTime;
  if (now - sceneSeenAt_ < kReactSeconds || now - lastClickAt_ < kReactSeconds) return false;
  lastClickAt_ = now;
  sr::InputScript::Of(rt_).Click(now, buttonName);
  return true;
}

void AutoplayBot::FinishResult(int cash) {
  if (!resultOpen_) return;
  results_.push_back({runLevel_, outcome_, cash, runEndedAt_ - runStartedAt_});
  resultOpen_ = false;
}

void AutoplayBot::GiveUp() {
  if (!running_) return;
  running_ = false;
  outcome_ = "timeout";
  runEndedAt_ = rt_.time().time;
  FinishResult(game::PP::PlayerCash());
}

void AutoplayBot::Tick() {
  const float now = rt_.time().unscaledTime;
  if (rt_.sceneLoadCount() != lastSceneLoad_) {
    // A fresh attempt: whatever the last run earned is in the wallet now.
    lastSceneLoad_ = rt_.sceneLoadCount();
    sceneSeenAt_ = now;
    FinishResult(game::PP::PlayerCash());
    running_ = false;
    ended_ = false;
    fingerDown_ = false;
  }
  auto* controller = game::Game_Controller::Instance;
  if (!controller) return;  // the splash

  const game::GameState state = controller->gameState;
  if (!running_ && !ended_ && state == game::GameState::MissionStart) {
    running_ = true;
    runStartedAt_ = rt_.time().time;
    runLevel_ = game::PP::CurrentLevelNumber() + 1;
  }
  if (running_ && (state == game::GameState::MissionPass || state == game::GameState::MissionFail ||
                   state == game::GameState::NewSkin)) {
    running_ = false;
    ended_ = true;
    resultOpen_ = true;
    runEndedAt_ = rt_.time().time;
    // The pass counted already advanced the stored level; record the level that was played.
    outcome_ = state == game::GameState::MissionFail ? "fail" : "pass";
    if (fingerDown_) {
      sr::InputScript::Of(rt_).TouchUp(now, finger_, 1);
      fingerDown_ = false;
    }
  }

  if (running_) {
    Steer();
    return;
  }
  // Screens, in the order a player meets them. Claim or decline the reward at random.
  if (TryClick(ui_names::Continue)) return;
  if (TryClick(ui_names::Play)) return;
  if (TryClick(ui_names::TakeSkin)) return;
  if (TryClick(ui_names::Retry)) return;
  const bool claim = random_.Range(0, 2) == 0;
  if (TryClick(claim ? ui_names::Claim : ui_names::NoThanks)) return;
  TryClick(claim ? ui_names::NoThanks : ui_names::Claim);
}

void AutoplayBot::Steer() {
  // Without a target the finger rests; steering comes with the squad (see SteerTarget).
  (void)finger_;
}

}  // namespace content
