// AnalyticsConnection: the event analytics service as the game sees it: a dependency check at
// start-up and the three level events.
// Guarantees: the first live component registers itself in `instance` and survives scene loads;
// callers test `instance` and skip silently when it is empty. The level events are sent whatever
// the dependency check says, and never wait for it. The check's answer may arrive on any thread; it
// touches only the analytics service and the log.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/services/event_analytics.h"

namespace game {

class AnalyticsConnection : public sr::Component {
 public:
  inline static AnalyticsConnection* instance = nullptr;

  static constexpr std::string_view LevelStartEvent = "KVX_LevelStart_V1";
  static constexpr std::string_view LevelClearedEvent = "KVX_LevelCleared_V1";
  static constexpr std::string_view LevelFailedEvent = "KVX_LevelFailed_V1";
  static constexpr std::string_view LevelParameter = "QZ_Current_Level";

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // LevelNumber is the level as the player sees it (stored number + 1). Virtual so the state
  // machine's tests can stand in a recorder.
  virtual void LevelStarted(int LevelNumber);
  virtual void LevelComplete(int LevelNumber);
  virtual void LevelFail(int LevelNumber);

  // The dependency check's outcome; runs on whichever thread finished the check.
  static void OnDependencyCheck(sr::EventAnalytics& analytics, sr::DependencyStatus status);

 private:
  sr::EventAnalytics* Service() const;
  void Send(std::string_view line, std::string_view event, int LevelNumber);
};

}  // namespace game
