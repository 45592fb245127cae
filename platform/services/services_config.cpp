// ServicesConfig parsing: a table of known keys per section, each with its bounds, so a typo in a key
// is reported instead of silently leaving the default in force.
#include "platform/services/services_config.h"

#include <functional>
#include <map>

#include "engine/core/log.h"
#include "platform/services/bounded_file.h"
#include "platform/services/http_address.h"

namespace sr {

namespace {

using Json = nlohmann::json;
using Reader = std::function<void(const Json& value, const std::string& where, std::vector<std::string>& problems)>;

// Returns a checker for one integer setting, with both bounds included. It holds a reference to
// `into`, so it must not outlive the configuration it fills; FromJson builds and drops its tables
// within one call.
Reader IntIn(int& into, int low, int high) {
  return [&into, low, high](const Json& value, const std::string& where, std::vector<std::string>& problems) {
    if (!value.is_number_integer()) {
      problems.push_back(where + " must be a whole number");
      return;
    }
    // Read as 64 bits so that large input is judged before narrowing to int. An unsigned value
    // beyond the signed range wraps to a negative one (18446744073709551615 becomes -1) and fails
    // the lower bound, which is positive for each setting here.
    const auto v = value.get<std::int64_t>();
    if (v < low || v > high) {
      problems.push_back(where + " must be from " + std::to_string(low) + " to " + std::to_string(high));
      return;
    }
    // Reached only after both checks, so a refused value leaves the default untouched.
    into = static_cast<int>(v);
  };
}

Reader Address(std::string& into) {
  return [&into](const Json& value, const std::string& where, std::vector<std::string>& problems) {
    if (!value.is_string()) {
      problems.push_back(where + " must be a text");
      return;
    }
    const auto& text = value.get_ref<const std::string&>();
    // An empty text means no address and is accepted without a problem, whereas the parser below
    // is meant for real addresses. It lets an override switch off an address that the file sets.
    if (text.empty()) {
      into.clear();
      return;
    }
    std::string error;
    // Parsed only as a check; the text itself is stored, and RemoteConfigClient parses its address
    // again.
    if (!HttpAddress::Parse(text, &error)) {
      problems.push_back(where + " is not a usable address: " + error);
      return;
    }
    into = text;
  };
}

// Each entry stands alone: an unknown key or a bad value adds a problem, and the remaining entries
// are still read.
void ReadSection(const Json& section, const std::string& name, const std::map<std::string, Reader>& keys,
                 std::vector<std::string>& problems) {
  if (!section.is_object()) {
    problems.push_back("\"" + name + "\" must be an object");
    return;
  }
  for (const auto& [key, value] : section.items()) {
    const std::string where = "\"" + name + "." + key + "\"";
    auto it = keys.find(key);
    if (it == keys.end()) {
      problems.push_back(where + " is not a known setting");
      continue;
    }
    it->second(value, where, problems);
  }
}

}  // namespace

ServicesConfig ServicesConfig::FromJson(const Json& json, std::vector<std::string>& problems) {
  ServicesConfig config;
  if (!json.is_object()) {
    problems.push_back("the file must hold one JSON object");
    return config;
  }
  // The readers below write straight into `config` through these references.
  RemoteConfigSettings& rc = config.remoteConfig;
  AnalyticsSettings& an = config.analytics;
  const std::map<std::string, Reader> remoteKeys{
      {"url", Address(rc.url)},
      {"timeout_ms", IntIn(rc.timeoutMs, 50, 30000)},
  };
  const std::map<std::string, Reader> analyticsKeys{
      {"otlp_endpoint", Address(an.otlpEndpoint)},
      {"timeout_ms", IntIn(an.timeoutMs, 50, 30000)},
      {"batch_size", IntIn(an.batchSize, 1, 500)},
      {"retry_min_ms", IntIn(an.retryMinMs, 10, 60000)},
      {"retry_max_ms", IntIn(an.retryMaxMs, 10, 3600000)},
      {"max_unsent", IntIn(an.maxUnsent, 10, 1000000)},
  };
  for (const auto& [key, value] : json.items()) {
    if (key == "remote_config") {
      ReadSection(value, key, remoteKeys, problems);
    } else if (key == "analytics") {
      ReadSection(value, key, analyticsKeys, problems);
    } else if (key == "ads" || key == "consent") {
      // Only the outer type is checked here; the contents are passed on for the providers to
      // judge. A null in the file counts as a problem, unlike an absent section.
      if (!value.is_object()) {
        problems.push_back("\"" + key + "\" must be an object");
        continue;
      }
      (key == "ads" ? config.ads : config.consent) = value;
    } else {
      problems.push_back("\"" + key + "\" is not a known section");
    }
  }
  // Compared after the loop, since the two keys may come in any order and either may still be at
  // its default. With only retry_max_ms given as 500, the value passes its own bounds but lies
  // below the default minimum of 1000, so the maximum is raised to 1000.
  if (an.retryMaxMs < an.retryMinMs) {
    problems.push_back("\"analytics.retry_max_ms\" must not be below \"analytics.retry_min_ms\"");
    an.retryMaxMs = an.retryMinMs;
  }
  return config;
}

ServicesConfig ServicesConfig::Load(const std::filesystem::path& file, const Json& overrides) {
  std::string text;
  std::string error;
  Json json = Json::object();
  const auto status = BoundedFile::Read(file, kMaxFileBytes, text, error);
  if (status == BoundedFile::Status::Ok) {
    json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
      Log::Error("Services configuration {}: not valid JSON; using the defaults", file.string());
      // Back to an empty object, because a discarded value would fail the test below and the
      // overrides would be lost with the broken file.
      json = Json::object();
    }
  } else if (status != BoundedFile::Status::Missing) {
    Log::Error("Services configuration {}: {}; using the defaults", file.string(), error);
  }
  // Merge patch works key by key, so overriding one setting keeps its neighbours from the file,
  // and a null in the overrides removes the file's entry, which brings back the default. Merging
  // before FromJson means overrides pass the same checks as the file.
  if (json.is_object() && overrides.is_object()) json.merge_patch(overrides);
  std::vector<std::string> problems;
  ServicesConfig config = FromJson(json, problems);
  for (const auto& problem : problems)
    Log::Error("Services configuration {}: {}; the default stays in force", file.string(), problem);
  return config;
}

}  // namespace sr
