// SqliteDesignAnalytics: the value becomes the event's only parameter.
#include "platform/services/sqlite_design_analytics.h"

#include <nlohmann/json.hpp>

namespace sr {

void SqliteDesignAnalytics::NewDesignEvent(std::string_view eventName, float value) {
  uploader_->Record(kService, eventName, nlohmann::json{{"value", static_cast<double>(value)}}.dump());
}

}  // namespace sr
