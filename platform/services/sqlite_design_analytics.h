// SqliteDesignAnalytics: the design-event service over the AnalyticsUploader it shares with the
// event analytics; each event is stored as service "design" with parameters {"value": number}.
// Guarantees: NewDesignEvent returns at once and never touches the disk or the network itself.
#pragma once

#include <memory>

#include "engine/services/design_analytics.h"
#include "platform/services/analytics_uploader.h"

namespace sr {

class SqliteDesignAnalytics final : public DesignAnalytics {
 public:
  static constexpr const char* kService = "design";

  explicit SqliteDesignAnalytics(std::shared_ptr<AnalyticsUploader> uploader) : uploader_(std::move(uploader)) {}

  // Nothing to start: the uploader is running from construction.
  void Initialize() override {}
  void NewDesignEvent(std::string_view eventName, float value) override;

 private:
  std::shared_ptr<AnalyticsUploader> uploader_;
};

}  // namespace sr
