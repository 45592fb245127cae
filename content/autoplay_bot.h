// AutoplayBot: plays the game through the real input path, as a good player would: at home it buys
// the cheapest upgrade it can afford until it can afford none, presses Play, steers with a finger
// drag into what it can shoot down (enemies, blocks) and onto pickups, away from spikes and from what
// it cannot outshoot, takes the new skin, claims or declines the reward, retries after a fail, and
// writes down how each attempt went. One attempt in four it is careless and steers nowhere in
// particular, so fails and Retry are played too.
// Guarantees: every action is a touch fed through the input script (the same path as a finger);
// decisions depend only on what the scene shows and on the bot's own seed, so a run is reproducible.
// What it watches is kept as checked references: the level's parts looked up once per level load,
// the buttons it presses as they are made; a frame only reads them, so watching costs no search and
// no allocation per frame. Where a still thing stands is read once per load, and a frame weighs only
// the things within reach of the squad, with the same result as weighing every thing anew.
#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/runtime.h"

namespace sr {
class Input;
class InputScript;
}  // namespace sr

namespace content {

struct LevelResult {
  int level = 0;             // as the player sees it (stored number + 1)
  std::string levelTemplate; // the template played ("Level_03")
  std::string outcome;       // "pass", "fail" or "timeout"
  int cash = 0;              // the wallet once the next attempt has loaded
  int cashEarned = 0;        // the wallet then, less the wallet at the start of the attempt
  float gameSeconds = 0.0f;  // from Play to the end of the run
  int kills = 0;             // enemy insects shot down (killed or captured)
  int gatesTaken = 0;        // power-up gates the squad passed through
  int squadSize = 0;         // insects in the squad when the run ended (the leader included)
  int shotsFired = 0;        // bullets the squad fired
  // The lowest health anything the squad hit (enemy, block, tower, wall) was brought to; NaN when
  // it hit nothing.
  float lowestHealth = 0.0f;
  // The shop: what the bot bought at the home screen before this attempt ("power fire_rate ..."),
  // and the stored upgrade levels once the next attempt has loaded, with `cash`.
  std::string boughtBefore;
  int powerLevel = 0;
  int fireRateLevel = 0;
  int rangeLevel = 0;
};

class AutoplayWatch;

class AutoplayBot {
 public:
  AutoplayBot(sr::Runtime& runtime, std::uint64_t seed);

  // Off: the bot never touches the shop.
  bool buyUpgrades = true;
  // How often an attempt is careless: one in four by default; Never plays every attempt well (a
  // good player), Always steers nowhere in particular on every attempt.
  enum class Carelessness { Sometimes, Never, Always };
  Carelessness carelessness = Carelessness::Sometimes;

  // Looks at the scene and queues the next touches; call once before every Step.
  void Tick();

  // The attempts that ended and were not taken yet, in order.
  const std::vector<LevelResult>& results() const { return results_; }
  // Hands over those attempts and forgets them, so a run of any length keeps none.
  std::vector<LevelResult> TakeResults() { return std::exchange(results_, {}); }
  // Seconds of game time the current run has lasted (0 when no run is under way).
  float runSeconds() const;
  bool runUnderWay() const { return running_; }
  bool careless() const { return careless_; }
  // Records the current run as timed out (the caller decides when a run is too long).
  void GiveUp();

  // For tests: how this frame's Tick weighed what lies ahead (nothing when it did not steer by it:
  // off the run, or careless). `marks` counts what it weighed; `agrees` is false when weighing every
  // thing of the level, read where it stands now, would have made other marks (the windows over
  // what is near and the positions kept across frames must leave out nothing and change nothing).
  // Call it between Tick and Step.
  struct SteeringCheck {
    std::size_t marks = 0;
    bool agrees = true;
  };
  SteeringCheck CheckSteering();

  // The report's header and one row per result, comma separated.
  static std::string CsvHeader();
  static std::string CsvRow(const LevelResult& result);

 private:
  bool TryClick(int button);  // one of the watched names
  bool ReadyToPress(double now) const;  // a person's glance has passed since the screen showed and the last press
  sr::InputScript& Script();
  bool TryBuyUpgrade();
  std::string bought_;  // purchases since the last run began
  void Steer();
  float SteerTarget(const glm::vec3& squad);
  void EndRun(const std::string& outcome);
  void FinishResult(int cash);

  sr::Runtime& rt_;
  AutoplayWatch* watch_ = nullptr;  // a system of the runtime: it lives as long as the runtime
  sr::Input* input_ = nullptr;       // systems too, taken on first use
  sr::InputScript* script_ = nullptr;
  std::vector<LevelResult> results_;
  LevelResult pending_;
  sr::Random random_;
  int lastSceneLoad_ = -1;
  double sceneSeenAt_ = 0.0;  // real seconds
  double lastClickAt_ = -10.0;
  bool running_ = false;
  bool ended_ = false;
  double runStartedAt_ = 0.0;  // game seconds
  int cashAtStart_ = 0;
  bool resultOpen_ = false;
  bool fingerDown_ = false;
  glm::vec2 finger_{0.0f};
  float preferredX_ = 0.0f;
  bool careless_ = false;  // this attempt steers nowhere in particular
};

}  // namespace content
