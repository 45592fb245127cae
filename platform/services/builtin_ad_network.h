// BuiltInAdNetwork: an ad network that lives inside the game and behaves like a real one: loads
// take a set time on the runtime's unscaled clock (the wall clock in the window, Step in headless
// runs, so a run is reproducible) and fail at a set rate or on demand; ads are drawn by our renderer as full-screen overlays above everything (an interstitial
// whose close button comes after a few seconds, a rewarded ad that counts down to its reward, the
// bottom banner strip, the app-open ad on returning to the foreground), each marked "AD".
// Guarantees: an overlay never opens under a finger that is still down (it waits for the release),
// so a press meant for a game button never lands on the ad; every overlay can be closed; the banner
// strip is reported through ScreenInsets so the game's buttons are laid out above it; a rewarded ad
// grants its reward at most once. A load is answered on the main thread at the start of the first
// Step whose unscaled time reaches its due time, never waited for, so it cannot stall a frame.
// Destroying the network drops pending loads.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/services/ad_network.h"

namespace sr {

struct BuiltInAdOptions {
  float loadSeconds = 1.0f;          // how long every load takes, real seconds (0..30)
  double failRate = 0.1;             // share of loads that fail with "No fill." (0..1)
  std::vector<AdFormat> alwaysFail;  // formats whose every load fails
  float closeAfterSeconds = 3.0f;    // interstitial: the close button appears after this (0..30)
  float rewardSeconds = 5.0f;        // rewarded: watched this long, the reward is granted (0.5..60)
  float skipAfterSeconds = 2.0f;     // rewarded: close without reward from this on (0..60)
  std::uint64_t seed = 1;

  // Reads the "ads" section over the defaults; one sentence per rejected entry.
  static BuiltInAdOptions FromJson(const nlohmann::json& json, std::vector<std::string>& problems);
};

class BuiltInAd;
class BuiltInBanner;
class AdDirector;
class AdLoadClock;

class BuiltInAdNetwork final : public AdNetwork {
 public:
  static constexpr int kBannerOrder = 1500;
  static constexpr int kFullScreenOrder = 2000;
  static constexpr float kBannerHeight = 150.0f;  // canvas units

  BuiltInAdNetwork(Runtime& runtime, BuiltInAdOptions options);
  ~BuiltInAdNetwork() override;

  void Initialize(std::function<void(std::vector<AdapterStatus>)> onComplete) override;
  std::shared_ptr<BannerView> CreateBannerView(std::string_view adUnitId) override;
  void Load(AdFormat format, std::string_view adUnitId, const AdRequest& request, AdLoadCallback onLoaded) override;
  int AddAppStateListener(std::function<void(AppState)> listener) override;
  void RemoveAppStateListener(int id) override;

  // On demand: the next `count` loads of this format fail (any thread).
  void FailNextLoads(AdFormat format, int count);
  // The full-screen ad on screen, if any (main thread): "Interstitial", "Rewarded", "AppOpen" or "".
  std::string Showing() const;
  int loadsStarted() const;

 private:
  friend class BuiltInAd;
  friend class BuiltInBanner;
  friend class AdDirector;
  friend class AdLoadClock;

  // Answers due at an unscaled time; equal times keep their scheduling order. Main thread only.
  using Jobs = std::multimap<double, std::function<void()>>;

  void Schedule(float seconds, std::function<void()> job);  // main thread
  bool DecideFailure(AdFormat format);
  AdDirector& Director();
  void NotifyAppState(AppState state);

  Runtime& runtime_;
  BuiltInAdOptions options_;
  Ref<AdDirector> director_;
  std::map<int, std::function<void(AppState)>> listeners_;  // main thread only
  int nextListener_ = 0;

  std::shared_ptr<Jobs> jobs_ = std::make_shared<Jobs>();  // the clock system holds it weakly

  mutable std::mutex mutex_;  // FailNextLoads may come from any thread
  std::map<AdFormat, int> failNext_;
  std::mt19937_64 random_;
  int loads_ = 0;
  std::uint64_t serial_ = 0;
};

}  // namespace sr
