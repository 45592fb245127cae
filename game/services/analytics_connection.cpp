// AnalyticsConnection: registration, the dependency check and the three level events.
#include "game/services/analytics_connection.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/services/services.h"

namespace game {

sr::EventAnalytics* AnalyticsConnection::Service() const {
  sr::Services* s = runtime().GetSystem<sr::Services>();
  return s ? s->eventAnalytics() : nullptr;
}

void AnalyticsConnection::Awake() {
  if (instance != nullptr) return;  // a second one keeps to itself but still checks
  instance = this;
  runtime().DontDestroyOnLoad(gameObject());
}

void AnalyticsConnection::Start() {
  sr::EventAnalytics* analytics = Service();
  if (!analytics) return;
  // The provider outlives every component (it is owned by the runtime's Services), so the
  // continuation may hold it without the component.
  analytics->CheckAndFixDependenciesAsync(
      [analytics](sr::DependencyStatus status) { OnDependencyCheck(*analytics, status); });
}

void AnalyticsConnection::OnDependencyCheck(sr::EventAnalytics& analytics, sr::DependencyStatus status) {
  if (status == sr::DependencyStatus::Available) {
    analytics.InitializeDefaultApp();
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent(sr::EventAnalytics::EventLogin, {});
    return;
  }
  sr::Log::Error("Could not resolve all analytics dependencies: " + std::string(sr::DependencyStatusName(status)));
  sr::Log::Info("Analytics SDK is not safe to use here.");
}

void AnalyticsConnection::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void AnalyticsConnection::Send(std::string_view line, std::string_view event, int LevelNumber) {
  const std::string number = std::to_string(LevelNumber);
  sr::Log::Info(std::string(line) + number);
  if (sr::EventAnalytics* analytics = Service())
    analytics->LogEvent(event, {{std::string(LevelParameter), number}});
}

void AnalyticsConnection::LevelStarted(int LevelNumber) { Send("Level Started", LevelStartEvent, LevelNumber); }
void AnalyticsConnection::LevelComplete(int LevelNumber) { Send("Level Clear", LevelClearedEvent, LevelNumber); }
void AnalyticsConnection::LevelFail(int LevelNumber) { Send("Level Failed", LevelFailedEvent, LevelNumber); }

}  // namespace game
