// SqliteEventAnalytics: the event analytics service over an AnalyticsUploader (shared with the
// design events, so both land in the same analytics.db, service "events" or "design", and go out in
// the same batches). Guarantees: every call returns at once, from any thread; the dependency check
// completes on the uploader's thread once the database is open; with collection switched off
// nothing is recorded. Parameters become one JSON object per event ({"name": "text"}).
#pragma once

#include <atomic>
#include <memory>

#include "engine/services/event_analytics.h"
#include "platform/services/analytics_uploader.h"

namespace sr {

class SqliteEventAnalytics final : public EventAnalytics {
 public:
  static constexpr const char* kService = "events";

  explicit SqliteEventAnalytics(std::shared_ptr<AnalyticsUploader> uploader) : uploader_(std::move(uploader)) {}

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) override;
  // The service needs no app object of its own: the uploader is running from construction.
  void InitializeDefaultApp() override {}
  void SetAnalyticsCollectionEnabled(bool enabled) override { enabled_ = enabled; }
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;

 private:
  std::shared_ptr<AnalyticsUploader> uploader_;
  std::atomic<bool> enabled_{true};
};

}  // namespace sr
