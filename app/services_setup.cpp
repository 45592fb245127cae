// Services for a run: the built-in ad network and its consent dialog, with the "ads" and
// "consent" sections of the services file and the command line's --ad-* and --consent-region.
#include "app/services_setup.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "platform/services/builtin_ad_network.h"
#include "platform/services/builtin_consent.h"

namespace sr::app {

namespace {

constexpr std::size_t kMaxConfigBytes = 64 * 1024;

nlohmann::json ReadConfig(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nlohmann::json::object();  // no file: the defaults
  std::string text(kMaxConfigBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxConfigBytes) {
    Log::Error("services: {} is larger than {} bytes; using the defaults", file, kMaxConfigBytes);
    return nlohmann::json::object();
  }
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    Log::Error("services: {} is not a JSON object; using the defaults", file);
    return nlohmann::json::object();
  }
  return json;
}

}  // namespace

void InstallServices(Runtime& runtime, KeyValueStore& store, const GlobalOptions& global, bool onByDefault) {
  const bool on = global.services == "on" || (global.services == "default" && onByDefault);
  if (!on) return;
  const nlohmann::json config = ReadConfig(global.servicesConfig);
  std::vector<std::string> problems;
  const nlohmann::json adsSection = config.contains("ads") ? config.at("ads") : nlohmann::json();
  BuiltInAdOptions ads = BuiltInAdOptions::FromJson(adsSection, problems);
  BuiltInConsentOptions consent =
      BuiltInConsentOptions::FromJson(config.contains("consent") ? config.at("consent") : nlohmann::json(), problems);
  for (const auto& p : problems) Log::Error("services: {}: {}", global.servicesConfig, p);

  std::string provider = "builtin";
  if (adsSection.is_object() && adsSection.contains("provider") && adsSection.at("provider").is_string())
    provider = adsSection.at("provider").get<std::string>();
  if (!global.adProvider.empty()) provider = global.adProvider;
  if (global.adLoadSeconds >= 0.0f) ads.loadSeconds = std::min(global.adLoadSeconds, 30.0f);
  if (global.adFailRate >= 0.0f) ads.failRate = std::min(global.adFailRate, 1.0f);
  for (const auto& f : global.adFail) {
    if (f == "banner") ads.alwaysFail.push_back(AdFormat::Banner);
    if (f == "interstitial") ads.alwaysFail.push_back(AdFormat::Interstitial);
    if (f == "rewarded") ads.alwaysFail.push_back(AdFormat::Rewarded);
    if (f == "app_open") ads.alwaysFail.push_back(AdFormat::AppOpen);
  }
  if (!global.consentRegion.empty()) consent.insideArea = global.consentRegion == "eea";
  ads.seed = global.seed;

  Services& services = runtime.GetOrAddSystem<Services>();
  if (provider == "builtin") {
    services.SetAds(std::make_unique<BuiltInAdNetwork>(runtime, ads));
    services.SetConsent(std::make_unique<BuiltInConsent>(runtime, store, consent));
  } else if (provider != "none") {
    Log::Error("services: unknown ad provider '{}' (builtin or none); playing without ads", provider);
  }
}

}  // namespace sr::app
