// The advertising manager over a recording network: start-up order, each format's load, show,
// close and failure paths with their log lines, the rewarded action's single payment, and the
// app-open slots with their shared four-hour expiry on the settable wall clock.
#include <gtest/gtest.h>

#include <thread>

#include "game/services/mediation_manager.h"
#include "services_fixture.h"

namespace gametest {
namespace {

using sr::AdError;
using sr::AppState;
using Lines_ = std::vector<std::string>;

// Runs the advertising manager against a recording network, with the tests acting as both the
// player and the network. A test answers a load to get the ad object, asks the manager to show it,
// then raises open, reward or close on that object. These events are queued and reach the manager
// at the next frame, so a Steps call stands between raising an event and checking its effect.
// Calls made directly on the manager log at once. Lines() empties the log as it returns it, so
// each comparison covers what happened since the last call.
class AdsTest : public ServicesTest {
 protected:
  game::MediationManager* m = nullptr;
  sr::GameObject* panel = nullptr;

  void Start() {
    auto& go = rt.CreateGameObject("Mediation");
    panel = &rt.CreateGameObject("AppOpenPanel", &go.transform());
    // Hidden before the first frame, so a later active panel can only be the manager's doing.
    panel->SetActive(false);
    m = &go.AddComponent<game::MediationManager>();
    // Assigned before the step because the manager's own Start runs in that frame.
    m->AppOpenPanel = panel;
    Steps(1);
  }
  // Read from the manager so the tests follow whatever ids it is set up with. Valid only once
  // Start has filled m.
  const std::string& Inter() { return m->_InterstitialAdUnitId; }
  const std::string& Rewarded() { return m->_RewardedAdUnitId; }
  const std::string& AppOpen(int k) {
    // Any k other than 1 or 2 means the third slot, so callers keep to 1 to 3.
    return k == 1 ? m->_AppOpenAdUnitId_1 : k == 2 ? m->_AppOpenAdUnitId_2 : m->_AppOpenAdUnitId_3;
  }
  // A fresh manager over a fresh network.
  void Restart() {
    // The old manager must be gone before the network is replaced, because it unsubscribes from
    // the app state when destroyed. The first call has no manager yet, hence the check.
    if (m) rt.Destroy(&m->gameObject());
    Steps(1);
    // Assigning replaces the contents of the same object, so references to it held elsewhere stay
    // valid.
    ads = sr::RecordingAdNetwork();
    Start();
  }
  // Loads the rewarded ad and delivers it.
  std::shared_ptr<sr::RecordingFullScreenAd> LoadRewarded() {
    auto ad = ads.CompleteLoad(Rewarded());
    // Until this frame the answer is queued and the manager holds no ad.
    Steps(1);
    return ad;
  }
};

TEST_F(AdsTest, StartUpRequestsEveryFormatInOrderThenListensToTheAppState) {
  Start();
  EXPECT_EQ(game::MediationManager::instance, m);
  EXPECT_EQ(ads.calls, (Lines_{"CreateBannerView " + m->_AdoptiveBannerAdUnitId, "Load Interstitial " + Inter(),
                               "Load Rewarded " + Rewarded(), "Load AppOpen " + AppOpen(1),
                               "Load AppOpen " + AppOpen(2), "Load AppOpen " + AppOpen(3), "AddAppStateListener"}));
  EXPECT_EQ(Lines(), (Lines_{"Creating banner view.", "Banner view created.", "Loading banner ad.",
                             "Loading interstitial ad.", "Loading rewarded ad.", "Loading app open ad 1.",
                             "Loading app open ad 2.", "Loading app open ad."}));
  // The banner's load goes to the view itself, so it is counted there and does not appear in the
  // network's call list.
  EXPECT_EQ(ads.banner->loadCount, 1);
  rt.Destroy(&m->gameObject());
  // Destruction takes effect with this frame, so the listener count is read after it.
  Steps(1);
  EXPECT_EQ(ads.appStateListeners(), 0) << "unsubscribed when destroyed";
  EXPECT_EQ(game::MediationManager::instance, nullptr);
}

TEST_F(AdsTest, BannerShowsOnlyOnceItsViewExistsAndLogsItsEvents) {
  auto& early = rt.CreateGameObject("early").AddComponent<game::MediationManager>();
  early.ShowBannerAd();  // before the manager's Start: no view yet
  EXPECT_TRUE(Lines().empty());
  Steps(1);
  Lines();
  early.ShowBannerAd();
  EXPECT_EQ(Lines(), Lines_{"Showing banner view."});
  EXPECT_TRUE(ads.banner->visible);
  ads.banner->response = "banner-response";
  ads.banner->OnBannerAdLoaded();
  // With no error given, the message simply ends after the colon.
  ads.banner->OnBannerAdLoadFailed(std::nullopt);
  ads.banner->OnAdPaid({1200, "EUR"});
  EXPECT_TRUE(Lines().empty()) << "handlers run on the main thread, at the next frame";
  Steps(1);
  EXPECT_EQ(Lines(), (Lines_{"Banner view loaded an ad with response : banner-response",
                             "E Banner view failed to load an ad with error : ", "Banner view paid 1200 EUR."}));
  EXPECT_EQ(ads.banner->loadCount, 1) << "the banner is never requested again";
  early.HideBannerAd();
  EXPECT_EQ(Lines(), Lines_{"Hiding banner view."});
}

TEST_F(AdsTest, InterstitialFailureWaitsForTheNextShowWhichLogsAndRequestsAgain) {
  Start();
  Lines();
  ads.FailLoad(Inter(), AdError{3, "No fill."});
  Steps(1);
  EXPECT_EQ(Lines(), Lines_{"E Interstitial ad failed to load an ad with error : Code: 3, Message: No fill."});
  // Frames are a sixtieth of a second, so this waits 600 / 60 = 10 seconds.
  Steps(600);
  EXPECT_EQ(ads.OpenLoads(Inter()), 0) << "no retry on a timer";
  // The failed show is itself the retry: it shows nothing, but opens the load that a later show
  // can use.
  m->ShowInteresAd();
  EXPECT_EQ(Lines(), (Lines_{"E Interstitial ad is not ready yet.", "Loading interstitial ad."}));
  EXPECT_EQ(ads.OpenLoads(Inter()), 1);
}

TEST_F(AdsTest, InterstitialShownClosedAndReloadedWithItsLinesInOrder) {
  Start();
  Lines();
  // An empty response leaves the line blank after the colon. Without this argument the fake
  // supplies "fake-response".
  auto ad = ads.CompleteLoad(Inter(), std::nullopt);
  Steps(1);
  EXPECT_EQ(Lines(), Lines_{"Interstitial ad loaded with response : "});
  m->ShowInteresAd();
  EXPECT_EQ(ad->showCount, 1);
  ad->Open();
  ad->OnAdImpressionRecorded();
  ad->OnAdPaid({25, "USD"});
  // One close leads to destroying the ad, clearing the pointer and requesting the next, all within
  // the following frame. The test's own shared pointer keeps the ad readable after that.
  ad->Close();
  Steps(1);
  EXPECT_EQ(Lines(), (Lines_{"Showing interstitial ad.", "Interstitial ad full screen content opened.",
                             "Interstitial ad recorded an impression.", "Interstitial ad paid 25 USD.",
                             "Interstitial ad full screen content closed.", "Destroying interstitial ad.",
                             "Loading interstitial ad."}));
  EXPECT_TRUE(ad->destroyed);
  EXPECT_EQ(m->interstitialAd(), nullptr);
  EXPECT_EQ(ads.OpenLoads(Inter()), 1);
}

TEST_F(AdsTest, LoadsAnsweredOnAnotherThreadReachTheManagerOnTheMainThread) {
  Start();
  Lines();
  std::thread network([&] {
    // Answers with neither ad nor error, a case the manager reports with its own line instead of
    // dereferencing null.
    ads.CompleteLoadWithNothing(Inter());
    ads.CompleteLoad(Rewarded());
  });
  network.join();
  EXPECT_EQ(m->_rewardedAd, nullptr) << "nothing touched off the main thread";
  Steps(1);
  // The lines keep the order in which the network's thread answered, although both were handled in
  // one frame.
  EXPECT_EQ(Lines(), (Lines_{"E Unexpected error: Interstitial load event fired with null ad and null error.",
                             "Rewarded ad loaded with response : fake-response"}));
  EXPECT_TRUE(m->IsRewardedAdReady());
}

TEST_F(AdsTest, RewardedWithoutAnAdGrantsNothingAndLoadsAgain) {
  Start();
  // Failing the start-up load leaves no open request, so the single one counted below comes from
  // the show call.
  ads.FailLoad(Rewarded(), AdError{2, "Network error."});
  Steps(1);
  Lines();
  int paid = 0;
  m->ShowRewardedAd([&] { ++paid; });
  EXPECT_EQ(Lines(), (Lines_{"E Rewarded ad is not ready yet.", "Loading rewarded ad."}));
  EXPECT_EQ(ads.OpenLoads(Rewarded()), 1);
  Steps(60);
  EXPECT_EQ(paid, 0);
}

TEST_F(AdsTest, RewardRunsTheActionOnceAFifteenthOfASecondLaterEvenWithTimeStopped) {
  Start();
  auto ad = LoadRewarded();
  Lines();
  // With game time frozen, a delay measured in scaled time would never end. The payment must
  // therefore wait on unscaled time.
  rt.time().timeScale = 0.0f;
  int paid = 0;
  m->ShowRewardedAd([&] { ++paid; });
  ad->Open();
  ad->Reward({25.0, "coins"});
  ad->Reward({25.0, "coins"});  // the network reports it twice
  Steps(1);
  EXPECT_EQ(Lines(), (Lines_{"Showing rewarded ad.", "Rewarded ad full screen content opened.",
                             "Rewarded ad granted a reward: 25 coins", "Rewarded ad granted a reward: 25 coins"}));
  Steps(7);  // 0.133 s
  EXPECT_EQ(paid, 0);
  // The action was unpaid 8 frames after the report, 8 / 60 = 0.133 s, and is paid by the tenth,
  // 10 / 60 = 0.167 s. Two reports still yield one payment.
  Steps(2);
  EXPECT_EQ(paid, 1);
  ad->Close();
  ad->Reward();  // and once more after it closed
  Steps(30);
  EXPECT_EQ(paid, 1);
  // Unlike the interstitial, the rewarded ad logs its destruction and reload before its closing
  // line. The late report is logged as well, though it pays nothing.
  EXPECT_EQ(Lines(), (Lines_{"Destroying rewarded ad.", "Loading rewarded ad.", "Rewarded ad full screen content closed.",
                             "Rewarded ad granted a reward: 10 coins"}));
}

TEST_F(AdsTest, RewardAfterCloseStillPaysOnceButNeverTheActionOfALaterShowing) {
  Start();
  auto first = LoadRewarded();
  int a = 0, b = 0;
  m->ShowRewardedAd([&] { ++a; });
  first->Close();  // closed before the network reported the reward
  Steps(1);
  first->Reward();
  // Twelve frames are 0.2 s, enough for the payment delay to pass.
  Steps(12);
  EXPECT_EQ(a, 1) << "the player watched it: the late report still pays, once";

  auto second = LoadRewarded();
  m->ShowRewardedAd([&] { ++b; });
  // The action waiting now belongs to the second showing, so a report must be matched to the
  // showing that stored the action, not to whatever is pending.
  first->Reward();  // a stale report from the first ad while the second shows
  Steps(12);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0) << "the second ad has not rewarded yet";
  second->Reward();
  Steps(12);
  EXPECT_EQ(b, 1);
}

TEST_F(AdsTest, ARepeatedRewardNeverPaysAnActionStoredAfterTheFirstPayment) {
  Start();
  auto ad = LoadRewarded();
  int first = 0, later = 0;
  m->ShowRewardedAd([&] { ++first; });
  ad->Reward();
  Steps(12);
  ASSERT_EQ(first, 1);
  // Closing opens a new load that this test never answers, so the next show call finds no ad and
  // merely stores its action.
  ad->Close();
  Steps(1);
  m->ShowRewardedAd([&] { ++later; });  // no ad ready yet: pending, not shown
  ad->Reward();                          // the first showing reports its reward again
  Steps(12);
  EXPECT_EQ(later, 0) << "the player has not watched anything for it";
}

TEST_F(AdsTest, OfTwoShowCallsBeforeTheRewardOnlyTheSecondActionRuns) {
  Start();
  auto ad = LoadRewarded();
  int a = 0, b = 0;
  m->ShowRewardedAd([&] { ++a; });
  m->ShowRewardedAd([&] { ++b; });  // the ad is showing: not ready, its action replaces the first
  // This showing has not paid yet, so its reward goes to the action that replaced the first. In
  // the test above the showing had already paid, and the stored action stayed unpaid.
  ad->Reward();
  Steps(12);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(AdsTest, RewardedClosedWithoutRewardGrantsNothingAndLoadsTheNext) {
  Start();
  auto ad = LoadRewarded();
  int paid = 0;
  m->ShowRewardedAd([&] { ++paid; });
  ad->Close();
  Steps(30);
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(ad->destroyed);
  EXPECT_EQ(ads.OpenLoads(Rewarded()), 1);
}

// ---------------------------------------------------------------- app-open

TEST_F(AdsTest, ForegroundShowsTheFirstReadySlotInTheOrderOneTwoThree) {
  struct Case {
    // Says which slots have a loaded ad. With {true, false, true} slot 1 wins and the gap is
    // irrelevant, while {false, false, true} falls through to slot 3.
    bool held[3];
    int shown;  // 0: none
  } cases[] = {
      {{true, true, true}, 1}, {{false, true, true}, 2}, {{false, false, true}, 3},
      {{true, false, true}, 1}, {{false, false, false}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.held[0]) + std::to_string(c.held[1]) + std::to_string(c.held[2]));
    // Ads and the shared expiry of the previous case would otherwise decide this one.
    Restart();
    std::shared_ptr<sr::RecordingFullScreenAd> slot[3];
    // Slots not held keep their load open, which counts as not ready.
    for (int k = 0; k < 3; ++k)
      if (c.held[k]) slot[k] = ads.CompleteLoad(AppOpen(k + 1));
    Steps(1);
    Lines();
    ads.SetAppState(AppState::Foreground);
    Steps(1);
    if (c.shown == 0) {
      EXPECT_EQ(Lines(), (Lines_{"App State changed to : Foreground", "E App open ad is not ready yet."}));
      EXPECT_FALSE(panel->activeSelf());
      continue;
    }
    EXPECT_EQ(Lines(), (Lines_{"App State changed to : Foreground", "Showing app open ad."}));
    EXPECT_TRUE(panel->activeSelf()) << "the cover goes up first";
    // Together with the frame above this makes 59 of the 60 frames in a second, so no slot may
    // have been shown yet.
    Steps(58);
    for (int k = 0; k < 3; ++k)
      if (slot[k]) {
        EXPECT_EQ(slot[k]->showCount, 0);
      }
    Steps(2);  // one second after the cover
    for (int k = 0; k < 3; ++k)
      if (slot[k]) {
        EXPECT_EQ(slot[k]->showCount, k + 1 == c.shown ? 1 : 0) << "slot " << k + 1;
      }
  }
}

TEST_F(AdsTest, SlotTwoDropsTheCoverWhenItOpensSlotsOneAndThreeWhenTheyClose) {
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    Restart();
    auto ad = ads.CompleteLoad(AppOpen(k));
    Steps(1);
    // Calls the show path directly, without the app-state event, and gets the same cover and one
    // second wait.
    m->ShowAd();
    Steps(61);
    ASSERT_EQ(ad->showCount, 1);
    ad->Open();
    Steps(1);
    // Slots 1 and 3 keep the cover up behind the open ad until it closes.
    EXPECT_EQ(panel->activeSelf(), k != 2);
    Lines();
    ad->Close();
    Steps(1);
    EXPECT_FALSE(panel->activeSelf());
    const std::string load = k == 1 ? "Loading app open ad 1." : k == 2 ? "Loading app open ad 2." : "Loading app open ad.";
    EXPECT_EQ(Lines(), (Lines_{"App open ad full screen content closed.", "Destroying app open ad.", load}));
    EXPECT_EQ(ads.OpenLoads(AppOpen(k)), 1);
  }
}

TEST_F(AdsTest, AppOpenAdsExpireFourHoursAfterTheLatestLoadOfAnySlot) {
  Start();
  auto slot1 = ads.CompleteLoad(AppOpen(1));
  Steps(1);
  // The limit is exclusive: at exactly four hours the ad is already stale, and the last step below
  // shows that one second earlier it is still usable.
  clock.Advance(std::chrono::hours(4));  // slot 1 loaded 4 hours ago: stale, though it can be shown
  Lines();
  m->ShowAd();
  EXPECT_EQ(Lines(), Lines_{"E App open ad is not ready yet."});
  EXPECT_FALSE(panel->activeSelf());

  clock.Advance(std::chrono::hours(1));  // slot 1 is now 5 hours old; slot 3 loads
  auto slot3 = ads.CompleteLoad(AppOpen(3));
  Steps(1);
  // Counting from slot 1's load, the first expiry was hour 4. Slot 3 loads at hour 5 and moves the
  // one shared expiry to hour 9, so at hour 6 slot 1 is usable again.
  EXPECT_EQ(m->expireTime(), clock.Now() + std::chrono::hours(4));
  clock.Advance(std::chrono::hours(1));
  Lines();
  m->ShowAd();
  Steps(61);
  EXPECT_EQ(slot1->showCount, 1) << "the expiry is shared: slot 1 is fresh again";
  EXPECT_EQ(slot3->showCount, 0);

  clock.Advance(std::chrono::hours(3) - std::chrono::seconds(1));
  // Slot 1 comes first in the order and was never closed, so it has to be made unshowable before
  // slot 3 gets its turn. The clock stands at hour 9 less one second.
  slot1->canShow = false;
  m->ShowAd();
  Steps(61);
  EXPECT_EQ(slot3->showCount, 1) << "one second before the expiry";
}

TEST_F(AdsTest, BackgroundOnlyLogsAndAFailedOpenTakesTheCoverAway) {
  Start();
  auto ad = ads.CompleteLoad(AppOpen(1));
  Steps(1);
  Lines();
  ads.SetAppState(AppState::Background);
  Steps(1);
  EXPECT_EQ(Lines(), Lines_{"App State changed to : Background"});
  EXPECT_FALSE(panel->activeSelf());
  ads.SetAppState(AppState::Foreground);
  Steps(61);
  ASSERT_TRUE(panel->activeSelf());
  // No close event follows a failed open, so this handler must lower the cover itself or it would
  // stay over the game.
  ad->FailToOpen(AdError{1, "Ad was already used."});
  Steps(1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(Lines().back(), "E App open ad failed to open full screen content with error : Code: 1, Message: Ad was already used.");
  EXPECT_EQ(ads.OpenLoads(AppOpen(1)), 0) << "a failed open keeps the ad; nothing is requested";
}

TEST_F(AdsTest, ASecondManagerDoesNotRegisterButStillStarts) {
  Start();
  auto& second = rt.CreateGameObject("second").AddComponent<game::MediationManager>();
  Steps(1);
  EXPECT_EQ(game::MediationManager::instance, m);
  // One open request from each manager, since both use the same unit id. The later one runs its
  // whole start-up without replacing the instance.
  EXPECT_EQ(ads.OpenLoads(second._InterstitialAdUnitId), 2);
}

}  // namespace
}  // namespace gametest
