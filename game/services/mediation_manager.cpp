// MediationManager: loads, shows and reloads every ad format, with one log line per step.
// The network may answer on any thread: every callback handed to it is wrapped by OnMainThread, so
// the handlers below always run on the main thread, between frames, and never after the manager is
// gone. Nothing is retried on a timer: an interstitial or rewarded ad is requested again only when a
// show finds none ready or a shown one closes; a banner or app-open slot only when it closes.
#include "game/services/mediation_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/services/services.h"
#include "game/services/on_main_thread.h"

namespace game {

namespace {

// Keeps one banner view, one interstitial, one rewarded ad and three app-open ads, all requested
// in Start. A full-screen request empties its slot and starts a load; the load handler stores the
// new ad and registers its events, and the closed event leads back to the request. Without a
// network the requests return early and the slots stay empty. Returning to the foreground raises a
// cover panel and, one second later, shows an app-open ad. Rewarded showings are numbered, so the
// caller's action is paid at most once for each.
std::string ErrorText(const std::optional<sr::AdError>& e) { return e ? e->ToString() : std::string(); }
// An ad without response info gives an empty text, so the log line is still written.
std::string Response(const sr::FullScreenAd& ad) { return ad.ResponseInfo().value_or(""); }

}  // namespace

// Null when the runtime has no Services. A non-null Network() implies a non-null Hub(), which is
// why methods that have tested the network go on to use Hub() without a test of its own.
sr::Services* MediationManager::Hub() const { return runtime().GetSystem<sr::Services>(); }

sr::AdNetwork* MediationManager::Network() const {
  sr::Services* s = Hub();
  return s ? s->ads() : nullptr;
}

void MediationManager::Awake() {
  if (instance != nullptr) return;  // a second manager keeps to itself but still starts
  instance = this;
  runtime().DontDestroyOnLoad(gameObject());
}

void MediationManager::Start() {
  sr::AdNetwork* net = Network();
  if (!net) return;  // no ad network in this run: behave as if ads were absent
  RequestBannerView();
  RequestInterstitialAd();
  RequestRewardedAd();
  RequestAppOpenAd_1();
  RequestAppOpenAd_2();
  RequestAppOpenAd_3();
  // The returned id is kept because OnDestroy needs it to remove the listener; a negative id there
  // means that none was added.
  appStateListener_ = net->AddAppStateListener(OnMainThread<sr::AppState>(
      Hub()->mainThread(), *this, [](MediationManager& m, sr::AppState s) { m.OnAppStateChanged(s); }));
}

void MediationManager::OnDestroy() {
  if (appStateListener_ >= 0) {
    // The network is looked up again and may be gone by now; the id is reset either way, so the
    // removal cannot run twice.
    if (sr::AdNetwork* net = Network()) net->RemoveAppStateListener(appStateListener_);
    appStateListener_ = -1;
  }
  // A second manager never took the instance, so its end must not clear the pointer to the first.
  if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------- banner

void MediationManager::ShowBannerAd() {
  if (!_bannerView) return;
  sr::Log::Info("Showing banner view.");
  _bannerView->Show();
}

void MediationManager::HideBannerAd() {
  if (!_bannerView) return;
  sr::Log::Info("Hiding banner view.");
  _bannerView->Hide();
}

void MediationManager::RequestBannerView() {
  if (!Network()) return;
  // An existing view is reused and only loads a new ad; a view is created just for the first
  // request or after DestroyBannerAd.
  if (!_bannerView) CreateBannerView();
  sr::Log::Info("Loading banner ad.");
  if (_bannerView) _bannerView->LoadAd(sr::AdRequest{});
}

void MediationManager::CreateBannerView() {
  sr::AdNetwork* net = Network();
  if (!net) return;
  sr::Log::Info("Creating banner view.");
  // RequestBannerView comes here only without a view. For a direct call, this removes the old view
  // before its pointer is overwritten.
  if (_bannerView) DestroyBannerAd();
  _bannerView = net->CreateBannerView(_AdoptiveBannerAdUnitId);
  if (!_bannerView) return;
  // The handlers must be in place before RequestBannerView calls LoadAd, or the load's outcome
  // could arrive with nobody listening.
  ListenToAdEvents();
  sr::Log::Info("Banner view created.");
}

// Needs a live _bannerView and a hub, both dereferenced untested; CreateBannerView has checked
// them before it calls.
void MediationManager::ListenToAdEvents() {
  sr::MainThreadQueue& q = Hub()->mainThread();
  sr::BannerView& b = *_bannerView;
  b.OnBannerAdLoaded = OnMainThread<>(q, *this, [](MediationManager& m) {
    std::string response;
    // The handler runs later on the main thread, and DestroyBannerAd may have dropped the view
    // since the event, so the view is read through the manager and tested again.
    if (m._bannerView) response = m._bannerView->ResponseInfo().value_or("");
    sr::Log::Info("Banner view loaded an ad with response : " + response);
  });
  b.OnBannerAdLoadFailed = OnMainThread<const std::optional<sr::AdError>&>(
      q, *this, [](MediationManager&, const std::optional<sr::AdError>& e) {
        sr::Log::Error("Banner view failed to load an ad with error : " + ErrorText(e));
      });
  b.OnAdPaid = OnMainThread<const sr::AdValue&>(q, *this, [](MediationManager&, const sr::AdValue& v) {
    sr::Log::Info(fmt::format("Banner view paid {0} {1}.", v.value, v.currencyCode));
  });
  b.OnAdImpressionRecorded =
      OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("Banner view recorded an impression."); });
  b.OnAdClicked = OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("Banner view was clicked."); });
  b.OnAdFullScreenContentOpened =
      OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("Banner view full screen content opened."); });
  b.OnAdFullScreenContentClosed =
      OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("Banner view full screen content closed."); });
}

void MediationManager::DestroyBannerAd() {
  if (!_bannerView) return;
  sr::Log::Info("Destroying banner view.");
  _bannerView->Destroy();
  _bannerView.reset();
}

void MediationManager::LogResponseInfo() {
  if (!_bannerView) return;
  if (auto r = _bannerView->ResponseInfo()) sr::Log::Info(*r);
}

// ---------------------------------------------------------------- interstitial

void MediationManager::RequestInterstitialAd() {
  sr::AdNetwork* net = Network();
  if (!net) return;
  // The old ad goes before the load starts, so the slot is empty, and a show finds nothing ready,
  // until the answer arrives.
  if (_interstitialAd) DestroyInterstitialAd();
  sr::Log::Info("Loading interstitial ad.");
  net->Load(sr::AdFormat::Interstitial, _InterstitialAdUnitId, sr::AdRequest{},
            OnMainThread<std::shared_ptr<sr::FullScreenAd>, std::optional<sr::AdError>>(
                Hub()->mainThread(), *this,
                [](MediationManager& m, std::shared_ptr<sr::FullScreenAd> ad, std::optional<sr::AdError> e) {
                  m.OnInterstitialLoaded(std::move(ad), std::move(e));
                }));
}

void MediationManager::OnInterstitialLoaded(std::shared_ptr<sr::FullScreenAd> ad, std::optional<sr::AdError> error) {
  // A failed load leaves the slot as it is: usually empty, since the request cleared it, but an ad
  // from another request still in flight may have filled it, and that one stays usable.
  if (error) {
    sr::Log::Error("Interstitial ad failed to load an ad with error : " + error->ToString());
    return;
  }
  if (!ad) {
    sr::Log::Error("Unexpected error: Interstitial load event fired with null ad and null error.");
    return;
  }
  sr::Log::Info("Interstitial ad loaded with response : " + Response(*ad));
  // Two requests in flight (a show found none ready while one was loading): keep only the newest.
  if (_interstitialAd && _interstitialAd != ad) _interstitialAd->Destroy();
  // The comparison before this keeps an ad that is delivered twice from being destroyed and then
  // stored again.
  _interstitialAd = std::move(ad);
  // Registered through the member, because ad was moved from in the line before and is now null.
  RegisterInterstitialHandlers(*_interstitialAd);
}

void MediationManager::RegisterInterstitialHandlers(sr::FullScreenAd& ad) {
  sr::MainThreadQueue& q = Hub()->mainThread();
  ad.OnAdPaid = OnMainThread<const sr::AdValue&>(q, *this, [](MediationManager&, const sr::AdValue& v) {
    sr::Log::Info(fmt::format("Interstitial ad paid {0} {1}.", v.value, v.currencyCode));
  });
  ad.OnAdImpressionRecorded =
      OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("Interstitial ad recorded an impression."); });
  ad.OnAdClicked = OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("Interstitial ad was clicked."); });
  ad.OnAdFullScreenContentOpened = OnMainThread<>(
      q, *this, [](MediationManager&) { sr::Log::Info("Interstitial ad full screen content opened."); });
  ad.OnAdFullScreenContentClosed = OnMainThread<>(q, *this, [](MediationManager& m) {
    sr::Log::Info("Interstitial ad full screen content closed.");
    // The closed ad is spent: the request destroys it and loads the next one, so a later show can
    // find an ad ready.
    m.RequestInterstitialAd();
  });
  ad.OnAdFullScreenContentFailed = OnMainThread<const sr::AdError&>(q, *this, [](MediationManager&, const sr::AdError& e) {
    sr::Log::Error("Interstitial ad failed to open full screen content with error : " + e.ToString());
  });
}

// Shows the held ad or asks for a new one, never both: after a request this call is over, and the
// caller has to call again once the load has arrived.
void MediationManager::ShowInteresAd() {
  if (_interstitialAd && _interstitialAd->CanShowAd()) {
    sr::Log::Info("Showing interstitial ad.");
    _interstitialAd->Show();
    return;
  }
  sr::Log::Error("Interstitial ad is not ready yet.");
  // This also replaces an ad that is held but can no longer be shown, since the request destroys
  // whatever is in the slot.
  RequestInterstitialAd();
}

void MediationManager::DestroyInterstitialAd() {
  if (!_interstitialAd) return;
  sr::Log::Info("Destroying interstitial ad.");
  _interstitialAd->Destroy();
  _interstitialAd.reset();
}

void MediationManager::LogResponseInterInfoInter() {
  if (!_interstitialAd) return;
  if (auto r = _interstitialAd->ResponseInfo()) sr::Log::Info(*r);
}

// ---------------------------------------------------------------- rewarded

void MediationManager::RequestRewardedAd() {
  sr::AdNetwork* net = Network();
  if (!net) return;
  if (_rewardedAd) DestroyRewardedAd();
  sr::Log::Info("Loading rewarded ad.");
  net->Load(sr::AdFormat::Rewarded, _RewardedAdUnitId, sr::AdRequest{},
            OnMainThread<std::shared_ptr<sr::FullScreenAd>, std::optional<sr::AdError>>(
                Hub()->mainThread(), *this,
                [](MediationManager& m, std::shared_ptr<sr::FullScreenAd> ad, std::optional<sr::AdError> e) {
                  m.OnRewardedLoaded(std::move(ad), std::move(e));
                }));
}

void MediationManager::OnRewardedLoaded(std::shared_ptr<sr::FullScreenAd> ad, std::optional<sr::AdError> error) {
  if (error) {
    sr::Log::Error("Rewarded ad failed to load an ad with error : " + error->ToString());
    return;
  }
  if (!ad) {
    sr::Log::Error("Unexpected error: Rewarded load event fired with null ad and null error.");
    return;
  }
  sr::Log::Info("Rewarded ad loaded with response : " + Response(*ad));
  // Handles overlapping requests as the interstitial does: the later arrival wins and the one it
  // replaces is destroyed.
  if (_rewardedAd && _rewardedAd != ad) _rewardedAd->Destroy();
  _rewardedAd = std::move(ad);
  RegisterRewardedHandlers(*_rewardedAd);
}

void MediationManager::RegisterRewardedHandlers(sr::FullScreenAd& ad) {
  sr::MainThreadQueue& q = Hub()->mainThread();
  ad.OnAdPaid = OnMainThread<const sr::AdValue&>(q, *this, [](MediationManager&, const sr::AdValue& v) {
    sr::Log::Info(fmt::format("Rewarded ad paid {0} {1}.", v.value, v.currencyCode));
  });
  ad.OnAdImpressionRecorded =
      OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("Rewarded ad recorded an impression."); });
  ad.OnAdClicked = OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("Rewarded ad was clicked."); });
  ad.OnAdFullScreenContentOpened =
      OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("Rewarded ad full screen content opened."); });
  ad.OnAdFullScreenContentClosed = OnMainThread<>(q, *this, [](MediationManager& m) {
    // The request runs before the log line, so in the log the destroying and loading lines come
    // ahead of the closed line.
    m.RequestRewardedAd();
    sr::Log::Info("Rewarded ad full screen content closed.");
  });
  ad.OnAdFullScreenContentFailed = OnMainThread<const sr::AdError&>(q, *this, [](MediationManager&, const sr::AdError& e) {
    sr::Log::Error("Rewarded ad failed to open full screen content with error : " + e.ToString());
  });
}

bool MediationManager::IsRewardedAdReady() const { return _rewardedAd && _rewardedAd->CanShowAd(); }

void MediationManager::ShowRewardedAd(std::function<void()> action) {
  // Stored before the readiness test, so each call replaces an action still waiting, even when no
  // ad can be shown.
  Action = std::move(action);
  if (IsRewardedAdReady()) {
    sr::Log::Info("Showing rewarded ad.");
    // Gives this showing its own number, which the callback carries by value. With rewardedShows_
    // at 4 this showing is 5, and it stays 5 in its callback when the next showing moves the
    // member to 6.
    const std::uint64_t show = ++rewardedShows_;
    _rewardedAd->Show(OnMainThread<const sr::AdReward&>(
        Hub()->mainThread(), *this,
        [show](MediationManager& m, const sr::AdReward& r) { m.OnRewardEarned(show, r); }));
    return;
  }
  sr::Log::Error("Rewarded ad is not ready yet.");
  RequestRewardedAd();
}

void MediationManager::OnRewardEarned(std::uint64_t show, const sr::AdReward& reward) {
  sr::Log::Info(fmt::format("Rewarded ad granted a reward: {0} {1}", reward.amount, reward.type));
  // The payment depends on the manager and the showing's number, not on the ad, so it still
  // happens if the ad closes and is destroyed during the delay.
  runtime().timers().DelayedCall(
      0.15f,
      [this, show] {
        // Paid once per showing: a second report of the same reward, or a late one from an ad that
        // a newer showing has replaced, finds nothing to pay.
        if (show != rewardedShows_ || rewardedPaid_ == show) return;
        // Example: showing 5 is reported twice, so two timers run. The first finds rewardedPaid_
        // at 4, sets it to 5 and pays; the second finds 5 and returns. If showing 6 begins before
        // either fires, both return because 5 is not 6.
        rewardedPaid_ = show;
        AllRewardedAds_Success();
      },
      this);
}

void MediationManager::AllRewardedAds_Success() {
  // The member is emptied before the action runs, so an action that calls ShowRewardedAd again can
  // store a new one without losing it. The explicit null is needed because a moved-from
  // std::function has an unspecified content.
  auto action = std::move(Action);
  Action = nullptr;
  if (action) action();
}

void MediationManager::DestroyRewardedAd() {
  if (!_rewardedAd) return;
  sr::Log::Info("Destroying rewarded ad.");
  _rewardedAd->Destroy();
  _rewardedAd.reset();
}

void MediationManager::LogResponseInfoRewarded() {
  if (!_rewardedAd) return;
  if (auto r = _rewardedAd->ResponseInfo()) sr::Log::Info(*r);
}

// ---------------------------------------------------------------- app-open

std::shared_ptr<sr::FullScreenAd>& MediationManager::Slot(int k) {
  // Returns a reference, so callers can fill or reset the slot in place. Any k other than 1 or 2
  // means slot 3; appOpenAd and SlotUnit use the same mapping and must change together with it.
  return k == 1 ? _appOpenAd_1 : k == 2 ? _appOpenAd_2 : _appOpenAd_3;
}

const std::shared_ptr<sr::FullScreenAd>& MediationManager::appOpenAd(int k) const {
  return k == 1 ? _appOpenAd_1 : k == 2 ? _appOpenAd_2 : _appOpenAd_3;
}

const std::string& MediationManager::SlotUnit(int k) const {
  return k == 1 ? _AppOpenAdUnitId_1 : k == 2 ? _AppOpenAdUnitId_2 : _AppOpenAdUnitId_3;
}

void MediationManager::DestroySlot(int k) {
  auto& slot = Slot(k);
  if (!slot) return;
  sr::Log::Info("Destroying app open ad.");
  slot->Destroy();
  slot.reset();
}

void MediationManager::RequestAppOpenAd(int k) {
  sr::AdNetwork* net = Network();
  if (!net) return;
  // Does nothing and logs nothing on an empty slot, so the first request needs no case of its own.
  DestroySlot(k);
  sr::Log::Info(k == 1 ? "Loading app open ad 1." : k == 2 ? "Loading app open ad 2." : "Loading app open ad.");
  net->Load(sr::AdFormat::AppOpen, SlotUnit(k), sr::AdRequest{},
            OnMainThread<std::shared_ptr<sr::FullScreenAd>, std::optional<sr::AdError>>(
                Hub()->mainThread(), *this,
                [k](MediationManager& m, std::shared_ptr<sr::FullScreenAd> ad, std::optional<sr::AdError> e) {
                  // The slot number travels with the callback, so three loads may be in flight at
                  // once and finish in any order, each filling its own slot.
                  m.OnAppOpenLoaded(k, std::move(ad), std::move(e));
                }));
}

void MediationManager::OnAppOpenLoaded(int k, std::shared_ptr<sr::FullScreenAd> ad, std::optional<sr::AdError> error) {
  if (error) {
    sr::Log::Error("App open ad failed to load an ad with error : " + error->ToString());
    return;
  }
  if (!ad) {
    sr::Log::Error("Unexpected error: App open ad load event fired with  null ad and null error.");
    return;
  }
  sr::Log::Info("App open ad loaded with response : " + Response(*ad));
  auto& slot = Slot(k);
  if (slot && slot != ad) slot->Destroy();
  slot = std::move(ad);
  // The time counts from the moment the answer is handled here, not from the request.
  _expireTime = Hub()->clock().Now() + TIMEOUT;
  RegisterEventHandlers(k, *slot);
}

void MediationManager::RegisterEventHandlers(int k, sr::FullScreenAd& ad) {
  sr::MainThreadQueue& q = Hub()->mainThread();
  ad.OnAdPaid = OnMainThread<const sr::AdValue&>(q, *this, [](MediationManager&, const sr::AdValue& v) {
    sr::Log::Info(fmt::format("App open ad paid {0} {1}.", v.value, v.currencyCode));
  });
  ad.OnAdImpressionRecorded =
      OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("App open ad recorded an impression."); });
  ad.OnAdClicked = OnMainThread<>(q, *this, [](MediationManager&) { sr::Log::Info("App open ad was clicked."); });
  ad.OnAdFullScreenContentOpened = OnMainThread<>(q, *this, [k](MediationManager& m) {
    sr::Log::Info("App open ad full screen content opened.");
    // Slot 2 drops the cover as soon as its ad opens; slots 1 and 3 keep it behind the ad until
    // the ad closes.
    if (k == 2) m.SetPanel(false);
  });
  ad.OnAdFullScreenContentClosed = OnMainThread<>(q, *this, [k](MediationManager& m) {
    sr::Log::Info("App open ad full screen content closed.");
    if (k != 2) m.SetPanel(false);
    // Refills only the slot whose ad closed; the other two keep what they hold.
    m.RequestAppOpenAd(k);
  });
  ad.OnAdFullScreenContentFailed = OnMainThread<const sr::AdError&>(q, *this, [](MediationManager& m, const sr::AdError& e) {
    sr::Log::Error("App open ad failed to open full screen content with error : " + e.ToString());
    // The ad will not come: take the cover away so the player is never left behind it.
    m.SetPanel(false);
  });
}

void MediationManager::SetPanel(bool active) {
  // Without a panel set, or once it is gone, the ads run without a cover.
  if (sr::GameObject* p = AppOpenPanel.Get()) p->SetActive(active);
}

void MediationManager::ShowAd() {
  sr::Services* hub = Hub();
  int chosen = 0;
  if (hub) {
    const sr::WallTime now = hub->clock().Now();
    for (int k = 1; k <= 3 && chosen == 0; ++k) {
      const auto& ad = Slot(k);
      // The lowest usable slot wins, and the loop condition ends the search at the first hit. With
      // slot 1 empty and slots 2 and 3 ready before _expireTime, chosen becomes 2 and slot 3 is
      // not looked at. At exactly _expireTime nothing is chosen.
      if (ad && ad->CanShowAd() && now < _expireTime) chosen = k;
    }
  }
  if (chosen == 0) {
    sr::Log::Error("App open ad is not ready yet.");
    return;
  }
  sr::Log::Info("Showing app open ad.");
  // The cover goes up only after an ad was chosen, so the early return above never leaves it on
  // screen.
  SetPanel(true);
  runtime().timers().DelayedCall(
      1.0f,
      [this, chosen] {
        // The timer keeps the slot number, not the ad, and looks the slot up again: a reload
        // during the second may have destroyed the chosen ad or put another in its place.
        if (auto& ad = Slot(chosen)) {
          ad->Show();
        } else {
          SetPanel(false);  // the slot lost its ad during the second: nothing will open
        }
      },
      this);
}

void MediationManager::OnAppStateChanged(sr::AppState state) {
  sr::Log::Info("App State changed to : " + std::string(sr::AppStateName(state)));
  // Other states are only logged. ShowAd does its own readiness test, so a return to the
  // foreground with no usable ad costs one error line.
  if (state == sr::AppState::Foreground) ShowAd();
}

void MediationManager::LogResponseInfoa() {
  if (!_appOpenAd_1) return;
  if (auto r = _appOpenAd_1->ResponseInfo()) sr::Log::Info(*r);
}

}  // namespace game
