// NetworkServices: puts the networked providers into a run's Services: both analytics services
// (analytics.db in the data folder, OTLP upload when configured) and the remote configuration.
// Guarantees: the providers' worker threads write their lines through the main-thread queue, so
// every line appears on the main thread at the start of a frame; events leave the machine only while
// the consent provider that `services` holds at the first frame says the user's data may be used
// (consent not required, or given; a recorded refusal or no provider: nothing leaves), so it does
// not matter whether it is set before or after this.
#pragma once

#include <filesystem>

#include "engine/services/services.h"
#include "platform/services/services_config.h"

namespace sr {

class NetworkServices {
 public:
  // `dataDir` empty: the events are kept in memory for this run.
  static void Install(Services& services, const ServicesConfig& config, const std::filesystem::path& dataDir);
};

}  // namespace sr
