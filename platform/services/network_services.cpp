// NetworkServices::Install: one AnalyticsUploader shared by both analytics providers, one
// HttpRemoteConfig. The consent provider is taken once, on the main thread at the first frame (when
// every provider of the run is in place), so the upload worker never reads a Services slot that the
// main thread might be changing.
#include "platform/services/network_services.h"

#include "engine/core/log.h"
#include "platform/services/analytics_database.h"
#include "platform/services/analytics_uploader.h"
#include "platform/services/http_remote_config.h"
#include "platform/services/sqlite_design_analytics.h"
#include "platform/services/sqlite_event_analytics.h"

namespace sr {

void NetworkServices::Install(Services& services, const ServicesConfig& config, const std::filesystem::path& dataDir) {
  MainThreadQueue& queue = services.mainThread();
  // The queue outlives the providers (Services destroys them first), so the sink may hold it.
  LineSink lines = [&queue](bool error, std::string line) {
    queue.Post([error, line = std::move(line)] {
      if (error) {
        Log::Error(line);
      } else {
        Log::Info(line);
      }
    });
  };

  AnalyticsUploader::Options analytics;
  analytics.databaseFile = dataDir.empty() ? std::filesystem::path() : dataDir / AnalyticsDatabase::kFileName;
  analytics.settings = config.analytics;
  analytics.lines = lines;
  auto uploader = std::make_shared<AnalyticsUploader>(std::move(analytics));
  // The uploader is owned by the providers, which Services destroys before the queue, so the posted
  // call holds it weakly; Services destroys the consent provider after the analytics ones, so the
  // worker may keep asking it.
  queue.Post([&services, weak = std::weak_ptr<AnalyticsUploader>(uploader)] {
    auto up = weak.lock();
    if (!up) return;
    const ConsentInformation* consent = services.consent();
    up->SetConsentCheck([consent] { return consent != nullptr && consent->PersonalDataAllowed(); });
    up->SetUploadAllowed(true);
  });
  services.SetEventAnalytics(std::make_unique<SqliteEventAnalytics>(uploader));
  services.SetDesignAnalytics(std::make_unique<SqliteDesignAnalytics>(uploader));

  services.SetRemoteConfig(std::make_unique<HttpRemoteConfig>(
      RemoteConfigClient::Options{config.remoteConfig, lines}, services.clock()));
}

}  // namespace sr
