// MediationManager: the game's one advertising component: a bottom banner, an interstitial, a
// rewarded ad and three app-open slots, each loaded once at start-up and again after it closes.
// Guarantees: every network callback reaches it on the main thread; every step writes its fixed log
// line; a rewarded ad's action runs at most once per showing, 0.15 s of real time after the reward,
// and never for an older showing once a newer one has begun; an app-open ad is shown only while the
// latest successful app-open load is less than TIMEOUT old on the wall clock. The manager outlives
// scene loads, so an action handed to ShowRewardedAd must not hold a raw pointer into a scene.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/services/ad_network.h"
#include "engine/services/wall_clock.h"
#include "game/core/execution_order.h"

namespace sr {
class Services;
}

namespace game {

class MediationManager : public sr::Component {
 public:
  inline static MediationManager* instance = nullptr;

  // Ad unit identifiers (the publisher's account values).
  std::string _AdoptiveBannerAdUnitId = "sq-app-pub-7310482956103847/4820193756";
  std::string _InterstitialAdUnitId = "sq-app-pub-7310482956103847/9153720468";
  std::string _RewardedAdUnitId = "sq-app-pub-7310482956103847/2684019375";
  std::string _AppOpenAdUnitId_1 = "sq-app-pub-7310482956103847/5037291846";
  std::string _AppOpenAdUnitId_2 = "sq-app-pub-7310482956103847/6149302857";
  std::string _AppOpenAdUnitId_3 = "sq-app-pub-7310482956103847/7251403968";

  // The loaded rewarded ad; empty while none is loaded.
  std::shared_ptr<sr::FullScreenAd> _rewardedAd;

  // Set in the scene: the cover shown while an app-open ad is about to open. Must survive scene
  // loads with the manager (a child of its object).
  sr::Ref<sr::GameObject> AppOpenPanel;

  int ExecutionOrder() const override { return order::MediationManager; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The game's calls. Virtual so the screen tests can stand in a recorder.
  virtual void ShowBannerAd();
  virtual void ShowInteresAd();
  // A rewarded ad is held and the network says it can be shown now.
  virtual bool IsRewardedAdReady() const;
  virtual void ShowRewardedAd(std::function<void()> action);
  void AllRewardedAds_Success();

  void HideBannerAd();
  void RequestBannerView();
  void CreateBannerView();
  void RequestInterstitialAd();
  void RequestRewardedAd();
  void RequestAppOpenAd_1() { RequestAppOpenAd(1); }
  void RequestAppOpenAd_2() { RequestAppOpenAd(2); }
  void RequestAppOpenAd_3() { RequestAppOpenAd(3); }
  void DestroyBannerAd();
  void DestroyInterstitialAd();
  void DestroyRewardedAd();
  void DestroyAd() { DestroySlot(1); }
  void DestroyAd_2() { DestroySlot(2); }
  void DestroyAd_3() { DestroySlot(3); }
  void ShowAd();
  void OnAppStateChanged(sr::AppState state);
  void LogResponseInfo();
  void LogResponseInterInfoInter();
  void LogResponseInfoRewarded();
  void LogResponseInfoa();

  // Read by tests and the cover's owner.
  const std::shared_ptr<sr::FullScreenAd>& interstitialAd() const { return _interstitialAd; }
  const std::shared_ptr<sr::FullScreenAd>& appOpenAd(int slot) const;
  sr::WallTime expireTime() const { return _expireTime; }
  bool hasBannerView() const { return _bannerView != nullptr; }

 private:
  sr::AdNetwork* Network() const;
  sr::Services* Hub() const;
  std::shared_ptr<sr::FullScreenAd>& Slot(int k);
  const std::string& SlotUnit(int k) const;

  void ListenToAdEvents();
  void OnInterstitialLoaded(std::shared_ptr<sr::FullScreenAd> ad, std::optional<sr::AdError> error);
  void OnRewardedLoaded(std::shared_ptr<sr::FullScreenAd> ad, std::optional<sr::AdError> error);
  void RegisterInterstitialHandlers(sr::FullScreenAd& ad);
  void RegisterRewardedHandlers(sr::FullScreenAd& ad);
  void RequestAppOpenAd(int k);
  void OnAppOpenLoaded(int k, std::shared_ptr<sr::FullScreenAd> ad, std::optional<sr::AdError> error);
  void RegisterEventHandlers(int k, sr::FullScreenAd& ad);
  void DestroySlot(int k);
  void SetPanel(bool active);
  void OnRewardEarned(std::uint64_t show, const sr::AdReward& reward);

  const std::chrono::hours TIMEOUT{4};
  sr::WallTime _expireTime{};
  std::function<void()> Action;
  std::shared_ptr<sr::BannerView> _bannerView;
  std::shared_ptr<sr::FullScreenAd> _interstitialAd;
  std::shared_ptr<sr::FullScreenAd> _appOpenAd_1, _appOpenAd_2, _appOpenAd_3;
  int appStateListener_ = -1;
  std::uint64_t rewardedShows_ = 0;  // showings begun
  std::uint64_t rewardedPaid_ = 0;   // the showing whose reward has run
};

}  // namespace game
