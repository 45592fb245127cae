// ServicesConfig: where the networked services talk to and how patiently, from
// assets/config/services.json and the command line (the command line wins).
// Guarantees: every value is checked for its JSON type and bounded; a bad value, an unknown key or
// an unreadable file gets one error line naming it and the default takes its place. Empty addresses
// (the shipped default) mean nothing is fetched from or sent to any server.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace sr {

struct RemoteConfigSettings {
  std::string url;       // full address of the values, e.g. http://127.0.0.1:8080/config; empty: none
  int timeoutMs = 3000;  // connect and read, each
};

struct AnalyticsSettings {
  std::string otlpEndpoint;  // base address of an OTLP/HTTP receiver; records go to <base>/v1/logs
  int timeoutMs = 3000;      // connect, write and read, each
  int batchSize = 50;        // records per request
  int retryMinMs = 1000;     // first wait after a failed upload; doubles up to retryMaxMs
  int retryMaxMs = 300000;
  int maxUnsent = 10000;     // the oldest unsent events are dropped beyond this
};

struct ServicesConfig {
  RemoteConfigSettings remoteConfig;
  AnalyticsSettings analytics;
  // Sections read by the ad and consent providers; kept as found (an object, or null when absent).
  nlohmann::json ads;
  nlohmann::json consent;

  static constexpr std::size_t kMaxFileBytes = 64 * 1024;

  // Reads `json` over the defaults; `problems` receives one plain sentence per rejected entry.
  static ServicesConfig FromJson(const nlohmann::json& json, std::vector<std::string>& problems);
  // Reads the file, then `overrides` (the command line's settings, in the file's shape) over it. A
  // missing file is the defaults without a word; anything else wrong with it or with an override is
  // logged, one error line per problem.
  static ServicesConfig Load(const std::filesystem::path& file, const nlohmann::json& overrides = nullptr);
};

}  // namespace sr
