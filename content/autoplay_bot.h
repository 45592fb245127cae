// AutoplayBot: plays the game through the real input path, as a simple player would: at home it buys
// the cheapest upgrade it can afford until it can afford none, presses Play, steers with a finger drag (now and then carelessly), takes the new skin, claims or declines the reward, retries after a
// fail, and writes down how each level went.
// Guarantees: every action is a touch fed through the input script (the same path as a finger);
// decisions depend only on what the scene shows and on the bot's own seed, so a run is reproducible.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/runtime.h"

namespace content {

struct LevelResult {
  int level = 0;            // as the player sees it (stored number + 1)
  std::string outcome;      // "pass", "fail" or "timeout"
  int cash = 0;             // the wallet once the next attempt has loaded
  float gameSeconds = 0.0f; // from Play to the end of the run
};

class AutoplayBot {
 public:
  AutoplayBot(sr::Runtime& runtime, std::uint64_t seed);

  // Off: the bot never touches the shop.
  bool buyUpgrades = true;

  // Looks at the scene and queues the next touches; call once before every Step.
  void Tick();

  const std::vector<LevelResult>& results() const { return results_; }
  // Seconds of game time the current run has lasted (0 when no run is under way).
  float runSeconds() const;
  bool runUnderWay() const { return running_; }
  // Records the current run as timed out (the caller decides when a run is too long).
  void GiveUp();

 private:
  bool TryClick(const char* buttonName);
  bool TryBuyUpgrade();
  void Steer();
  float SteerTarget(const glm::vec3& squad) const;
  void FinishResult(int cash);

  sr::Runtime& rt_;
  std::vector<LevelResult> results_;
  sr::Random random_;
  int lastSceneLoad_ = -1;
  float sceneSeenAt_ = 0.0f;
  float lastClickAt_ = -10.0f;
  bool running_ = false;
  bool ended_ = false;
  float runStartedAt_ = 0.0f;
  float runEndedAt_ = 0.0f;
  int runLevel_ = 0;
  std::string outcome_;
  bool resultOpen_ = false;
  bool fingerDown_ = false;
  glm::vec2 finger_{0.0f};
  float preferredX_ = 0.0f;
  bool careless_ = false;  // this attempt ignores the spikes
};

}  // namespace content
