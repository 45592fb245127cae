// The bot waits a moment after each screen appears (panels slide and fade in), then presses the one
// button that moves the game on. While running it keeps one finger on the lower half of the screen
// and drags towards the x it wants the squad at.
#include "content/autoplay_bot.h"

#include <algorithm>
#include <cmath>

#include "content/ui/ui_names.h"
#include "engine/core/game_object.h"
#include "engine/services/overlay_names.h"
#include "engine/physics/collider.h"
#include "game/level/spikes.h"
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
  // What the services put over the game comes first: the consent dialog, then a closable ad.
  if (TryClick(sr::overlay_names::ConsentAgree)) return;
  if (TryClick(sr::overlay_names::AdClose)) return;
  auto* controller = game::Game_Controller::Instance;
  if (!controller) return;  // the splash

  const game::GameState state = controller->gameState;
  if (!running_ && !ended_ && state == game::GameState::MissionStart) {
    running_ = true;
    runStartedAt_ = rt_.time().time;
    preferredX_ = random_.Range(-1.5f, 1.5f);
    // Now and then the bot does not look where it is going, so the fail screen and Retry get
    // their share of play too.
    careless_ = random_.Range(0, 4) == 0;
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

float AutoplayBot::SteerTarget(const glm::vec3& squad) const {
  // Stay in the middle unless spikes lie ahead; then pick the nearest side of them that is free.
  constexpr float kLookAhead = 22.0f;  // levels run towards -z
  constexpr float kMargin = 1.3f;      // half the squad's width and a little room
  constexpr float kEdge = 4.2f;
  float target = preferredX_;
  if (careless_) return std::clamp(target, -kEdge, kEdge);
  for (int pass = 0; pass < 3; ++pass) {
    bool moved = false;
    for (game::Spikes* spikes : rt_.FindObjectsOfType<game::Spikes>()) {
      auto* col = spikes->GetComponent<sr::Collider>();
      if (!col) continue;
      const sr::Aabb b = col->bounds();
      if (b.max.z < squad.z - kLookAhead || b.min.z > squad.z + 1.0f) continue;
      const float lo = b.min.x - kMargin, hi = b.max.x + kMargin;
      if (target <= lo || target >= hi) continue;
      const float right = hi <= kEdge ? hi : 1e9f;
      const float left = lo >= -kEdge ? lo : -1e9f;
      target = std::abs(right - squad.x) <= std::abs(left - squad.x) ? right : left;
      moved = true;
    }
    if (!moved) break;
  }
  return std::clamp(target, -kEdge, kEdge);
}

void AutoplayBot::Steer() {
  sr::GameObject* squad = rt_.FindWithTag("Player");
  if (!squad) return;
  const glm::vec3 at = squad->transform().position();
  const float target = SteerTarget(at);
  const glm::vec2 screen = rt_.GetOrAddSystem<sr::Input>().screenSize();
  const float now = rt_.time().unscaledTime;
  auto& script = sr::InputScript::Of(rt_);
  const glm::vec2 rest{screen.x * 0.5f, screen.y * 0.3f};
  if (!fingerDown_ || std::abs(finger_.x - rest.x) > screen.x * 0.4f) {
    // Lift and put the finger back in the middle when it nears the edge of the screen.
    if (fingerDown_) script.TouchUp(now, finger_, 1);
    finger_ = rest;
    script.TouchDown(now, finger_, 1);
    fingerDown_ = true;
    return;
  }
  // A drag to the right moves the squad towards -x: move the finger against the error, gently.
  const float error = target - at.x;
  const float pixels = std::clamp(-error * 0.3f * screen.x * 0.12f, -screen.x * 0.05f, screen.x * 0.05f);
  if (std::abs(pixels) < 0.5f) return;
  finger_.x += pixels;
  script.TouchMove(now, finger_, 1);
}

}  // namespace content
