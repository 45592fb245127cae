// SqliteEventAnalytics: named string parameters become one JSON object per event.
#include "platform/services/sqlite_event_analytics.h"

#include <nlohmann/json.hpp>

namespace sr {

void SqliteEventAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) {
  // All the service depends on is its database, and a file that cannot be used falls back to memory
  // (with its own line), so once it is open the service is available.
  uploader_->WhenOpened([onDone = std::move(onDone)](bool) {
    if (onDone) onDone(DependencyStatus::Available);
  });
}

void SqliteEventAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
  if (!enabled_) return;
  nlohmann::json object = nlohmann::json::object();
  for (const auto& p : parameters) object[p.name] = p.value;
  uploader_->Record(kService, name, object.dump());
}

}  // namespace sr
