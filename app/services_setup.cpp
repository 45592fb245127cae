// Services for a run: the built-in ad network and its consent dialog, with the "ads" and
// "consent" sections of the services file and the command line's --ad-* and --consent-region.
#include "app/services_setup.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "platform/services/builtin_ad_network.h"
#include "platform/services/builtin_consent.h"

namespace sr::app {


// Settles the ad and consent options in layers, the services file first and the command line over
// it, then installs both providers together or neither. When ads are off it returns before it
// reads the config or asks the runtime for Services.
void InstallAdServices(Runtime& runtime, KeyValueStore& store, const ServicesConfig& config, const GlobalOptions& global,
                       bool onByDefault) {
  // Any value other than "on" or "default" counts as off, whatever `onByDefault` says.
  const bool on = global.ads == "on" || (global.ads == "default" && onByDefault);
  if (!on) return;
  std::vector<std::string> problems;
  const nlohmann::json& adsSection = config.ads;
  BuiltInAdOptions ads = BuiltInAdOptions::FromJson(adsSection, problems);
  BuiltInConsentOptions consent = BuiltInConsentOptions::FromJson(config.consent, problems);
  for (const auto& p : problems) Log::Error("services: {}: {}", global.servicesFile, p);

  std::string provider = "builtin";
  // A missing or non-string provider keeps "builtin" without an error line.
  if (adsSection.is_object() && adsSection.contains("provider") && adsSection.at("provider").is_string())
    provider = adsSection.at("provider").get<std::string>();
  if (!global.adProvider.empty()) provider = global.adProvider;
  // A negative value means the option was not given, so the file's figure stays; 45 becomes 30
  // seconds.
  if (global.adLoadSeconds >= 0.0f) ads.loadSeconds = std::min(global.adLoadSeconds, 30.0f);
  if (global.adFailRate >= 0.0f) ads.failRate = std::min(global.adFailRate, 1.0f);
  // These add to the formats the file already lists; a name matching none of the four is ignored
  // here.
  for (const auto& f : global.adFail) {
    if (f == "banner") ads.alwaysFail.push_back(AdFormat::Banner);
    if (f == "interstitial") ads.alwaysFail.push_back(AdFormat::Interstitial);
    if (f == "rewarded") ads.alwaysFail.push_back(AdFormat::Rewarded);
    if (f == "app_open") ads.alwaysFail.push_back(AdFormat::AppOpen);
  }
  // Any non-empty region other than "eea" sets this to false, even over a true from the file.
  if (!global.consentRegion.empty()) consent.insideArea = global.consentRegion == "eea";
  ads.seed = global.seed;

  Services& services = runtime.GetOrAddSystem<Services>();
  if (provider == "builtin") {
    services.SetAds(std::make_unique<BuiltInAdNetwork>(runtime, ads));
    services.SetConsent(std::make_unique<BuiltInConsent>(runtime, store, consent));
  } else if (provider != "none") {
    // "none" passes silently, while a misspelt name is logged; both leave ads and consent unset.
    Log::Error("services: unknown ad provider '{}' (builtin or none); playing without ads", provider);
  }
}

}  // namespace sr::app
