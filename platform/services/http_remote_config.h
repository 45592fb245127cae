// HttpRemoteConfig: the remote configuration service over RemoteConfigClient. A fetch asks the
// configured address every time (there is no cache to reuse); the values it brings become the ones
// GetLong reads only at ActivateAsync. Guarantees: FetchAsync returns at once and its task completes
// on the client's thread within about two timeouts; a failed fetch leaves the fetched and the
// active values as they were; Info and GetLong are safe from any thread; a missing key reads 0.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/services/remote_config.h"
#include "engine/services/wall_clock.h"
#include "platform/services/remote_config_client.h"

namespace sr {

class HttpRemoteConfig final : public RemoteConfig {
 public:
  // `clock` stamps the fetch time; it must outlive this service.
  HttpRemoteConfig(RemoteConfigClient::Options options, const WallClock& clock);
  ~HttpRemoteConfig() override;

  Task FetchAsync(std::chrono::seconds cacheExpiration) override;
  ConfigInfo Info() const override;
  Task ActivateAsync() override;
  std::int64_t GetLong(std::string_view key) const override;

 private:
  const WallClock& clock_;
  mutable std::mutex mutex_;
  ConfigInfo info_;
  std::map<std::string, std::int64_t, std::less<>> fetched_;
  std::map<std::string, std::int64_t, std::less<>> active_;
  // Last: its worker, which calls back into the fields above, stops before they go.
  std::unique_ptr<RemoteConfigClient> client_;
};

}  // namespace sr
