// The built-in ad network and consent dialog as a player meets them: loads answered from the
// main thread in the frame that reaches their time on the unscaled clock and failing on demand, overlays that wait for the finger to lift, a close
// button that comes after its seconds, a reward granted once, the banner strip keeping the game's
// layout above it, and a consent answer that survives a restart.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/app_events.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/services/overlay_names.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_insets.h"
#include "platform/services/builtin_ad_network.h"
#include "platform/services/builtin_consent.h"

namespace sr {
namespace {

// Step counts in these tests turn into seconds at 60 frames per second: 60 steps are 1 s, 175
// steps are about 2.92 s.
constexpr float kFrame = 1.0f / 60.0f;

// The network is built on the runtime and declared after it, so it is destroyed first. Keep that
// order when adding members. Nothing moves by itself here: time, input and ad answers advance only
// when a test calls Steps.
class BuiltInAdsTest : public ::testing::Test {
 protected:
  Runtime rt{5};
  Input& input = rt.GetOrAddSystem<Input>();
  std::unique_ptr<BuiltInAdNetwork> net;

  void SetUp() override { input.SetScreenSize(540, 960); }
  // Overwrites the load time and fail rate even if the caller set them, because LoadNow waits a
  // single frame for its answer. A test that needs other values for these two builds the network
  // directly; other options pass through untouched.
  void Make(BuiltInAdOptions o = {}) {
    o.loadSeconds = 0.0f;
    o.failRate = 0.0f;
    net = std::make_unique<BuiltInAdNetwork>(rt, o);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Step(kFrame);
  }
  // One load with the network's load time of 0: answered at the start of the next Step, on the
  // thread that steps the runtime.
  std::pair<std::shared_ptr<FullScreenAd>, std::optional<AdError>> LoadNow(AdFormat f) {
    // The outer optional separates "not answered yet" from an answer that carries no ad. The
    // callback writes to these locals by reference, so the answer has to arrive before LoadNow
    // returns.
    std::optional<std::pair<std::shared_ptr<FullScreenAd>, std::optional<AdError>>> answer;
    const auto caller = std::this_thread::get_id();
    bool mainThread = false;
    net->Load(f, "unit", AdRequest{}, [&](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> e) {
      mainThread = std::this_thread::get_id() == caller;
      answer.emplace(std::move(ad), std::move(e));
    });
    EXPECT_FALSE(answer) << "never answered inside Load";
    Steps(1);
    EXPECT_TRUE(answer) << "a load of 0 s is answered in the next frame";
    EXPECT_TRUE(mainThread) << "answers come on the main thread";
    // Without an answer this returns an empty pair, so the caller fails on a missing ad instead of
    // reading an empty optional.
    return answer.value_or(std::pair<std::shared_ptr<FullScreenAd>, std::optional<AdError>>{});
  }
  bool Active(const char* name) { return rt.Find(name) != nullptr; }
  // Schedules the click for the current unscaled time and finds its target by object name, so the
  // overlay must already be up. The three frames let the script play before the caller checks the
  // result.
  void Click(const char* name) {
    InputScript::Of(rt).Click(rt.time().unscaledTime, name);
    Steps(3);
  }
};

TEST_F(BuiltInAdsTest, LoadsFailOnDemandAtTheSetRateAndOtherwiseHandOutAnAd) {
  BuiltInAdOptions o;
  // Make leaves this list alone, so app open loads fail although the fail rate is 0.
  o.alwaysFail = {AdFormat::AppOpen};
  Make(o);
  auto [ad, error] = LoadNow(AdFormat::Interstitial);
  ASSERT_TRUE(ad);
  EXPECT_FALSE(error);
  EXPECT_TRUE(ad->CanShowAd());
  EXPECT_EQ(ad->format(), AdFormat::Interstitial);
  EXPECT_FALSE(LoadNow(AdFormat::AppOpen).first) << "configured to fail";
  // Three rewarded loads follow: the first two use up the demanded failures and the third gets an
  // ad.
  net->FailNextLoads(AdFormat::Rewarded, 2);
  EXPECT_EQ(LoadNow(AdFormat::Rewarded).second->message, "No fill.");
  EXPECT_FALSE(LoadNow(AdFormat::Rewarded).first);
  EXPECT_TRUE(LoadNow(AdFormat::Rewarded).first) << "on demand: only the next two";

  BuiltInAdOptions always;
  // This network bypasses Make, so the load time is set to 0 by hand to fit LoadNow's single step.
  always.loadSeconds = 0.0f;
  always.failRate = 1.0;
  net = std::make_unique<BuiltInAdNetwork>(rt, always);
  EXPECT_FALSE(LoadNow(AdFormat::Interstitial).first) << "a fail rate of 1 fails every load";
}

// Stepping takes microseconds here, far less than the second of load time on the wall clock: the
// answers follow the runtime's unscaled clock, in the frame that reaches it, however fast or slow
// the machine runs the frames.
TEST_F(BuiltInAdsTest, ALoadIsAnsweredInTheFrameThatReachesItsTimeOnTheUnscaledClock) {
  BuiltInAdOptions o;
  o.loadSeconds = 1.0f;
  o.failRate = 0.0f;
  net = std::make_unique<BuiltInAdNetwork>(rt, o);
  Steps(30);  // loads start mid-run: due 1 s after the frame that asked
  // 0 can stand for "not answered" because the loads are requested at frame 30, so a real answer
  // has a higher frame number.
  std::uint64_t readyFrame = 0, bannerFrame = 0, failedFrame = 0;
  std::shared_ptr<FullScreenAd> ad;
  net->Load(AdFormat::Rewarded, "unit", AdRequest{}, [&](std::shared_ptr<FullScreenAd> a, std::optional<AdError>) {
    ad = std::move(a);
    readyFrame = rt.time().frameCount;
  });
  // Called after the rewarded load and for another format, so only the interstitial below fails.
  // All three requests are made in frame 30 and share the same due time.
  net->FailNextLoads(AdFormat::Interstitial, 1);
  net->Load(AdFormat::Interstitial, "unit", AdRequest{}, [&](std::shared_ptr<FullScreenAd> a, std::optional<AdError> e) {
    if (!a && e) failedFrame = rt.time().frameCount;
  });
  auto banner = net->CreateBannerView("unit");
  banner->OnBannerAdLoaded = [&] { bannerFrame = rt.time().frameCount; };
  banner->LoadAd(AdRequest{});
  // Frame 30 plus 59 is 89, one short of the due frame: 30 + 60 = 90.
  Steps(59);
  EXPECT_EQ(readyFrame, 0) << "59 frames are 0.98 s: not yet";
  EXPECT_EQ(bannerFrame, 0);
  EXPECT_EQ(failedFrame, 0);
  Steps(1);
  EXPECT_EQ(readyFrame, 90) << "answered at the start of the frame that reaches 1 s";
  EXPECT_EQ(bannerFrame, 90);
  EXPECT_EQ(failedFrame, 90) << "a failure takes its time too";
  ASSERT_TRUE(ad);
  EXPECT_TRUE(ad->CanShowAd());
  EXPECT_TRUE(banner->ResponseInfo());
}

// Show and the opening of the overlay are separate moments: Show spends the ad at once, while the
// overlay and its opened event wait until no finger is down. The close delay is therefore checked
// from the opening, not from the call to Show.
TEST_F(BuiltInAdsTest, InterstitialWaitsForTheFingerThenClosesOnlyAfterItsSeconds) {
  BuiltInAdOptions o;
  o.closeAfterSeconds = 3.0f;
  Make(o);
  auto ad = LoadNow(AdFormat::Interstitial).first;
  int opened = 0, closed = 0;
  ad->OnAdFullScreenContentOpened = [&] { ++opened; };
  ad->OnAdFullScreenContentClosed = [&] { ++closed; };
  input.FeedTouchDown(0, {270, 100});  // the player is pressing something
  Steps(1);
  ad->Show();
  EXPECT_FALSE(ad->CanShowAd());
  Steps(30);
  EXPECT_EQ(opened, 0) << "never under a finger that is down";
  EXPECT_EQ(net->Showing(), "");
  input.FeedTouchUp(0, {270, 100});
  Steps(2);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(net->Showing(), "Interstitial");
  EXPECT_FALSE(Active(overlay_names::AdClose));
  // With the two steps above, at most 177 frames or 2.95 s have passed since the finger lifted,
  // just under the 3 s delay. Ten more make 187 frames, about 3.12 s, and the button must be
  // there.
  Steps(175);  // 2.9 s
  EXPECT_FALSE(Active(overlay_names::AdClose));
  Steps(10);
  ASSERT_TRUE(Active(overlay_names::AdClose));
  Click(overlay_names::AdClose);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(net->Showing(), "");
  std::optional<AdError> again;
  // No step follows the second Show, so the refusal has to be reported from inside the call.
  ad->OnAdFullScreenContentFailed = [&](const AdError& e) { again = e; };
  ad->Show();
  EXPECT_TRUE(again) << "an ad shows once";
}

TEST_F(BuiltInAdsTest, RewardedGrantsOnceAfterItsCountdownAndSkippingGrantsNothing) {
  BuiltInAdOptions o;
  o.rewardSeconds = 2.0f;
  o.skipAfterSeconds = 1.0f;
  Make(o);
  // Each pass loads a new ad, since an ad can be shown only once.
  for (bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "skip" : "watch");
    auto ad = LoadNow(AdFormat::Rewarded).first;
    int rewards = 0, closed = 0;
    ad->OnAdFullScreenContentClosed = [&] { ++closed; };
    ad->Show([&](const AdReward& r) {
      ++rewards;
      EXPECT_GT(r.amount, 0.0);
    });
    Steps(2);
    EXPECT_FALSE(Active(overlay_names::AdSkip));
    // 62 frames since Show are about 1.03 s: past the skip delay of 1 s, short of the reward at 2
    // s.
    Steps(60);
    ASSERT_TRUE(Active(overlay_names::AdSkip)) << "the way out comes before the reward";
    EXPECT_FALSE(Active(overlay_names::AdClose));
    if (skip) {
      Click(overlay_names::AdSkip);
      // Two more seconds run past the moment the reward would have been due, so a countdown still
      // running after the skip would show up here.
      Steps(120);
      EXPECT_EQ(rewards, 0);
      EXPECT_EQ(closed, 1);
      continue;
    }
    // 62 + 70 = 132 frames, or 2.2 s, so the reward is due and the close button takes the place of
    // the skip button.
    Steps(70);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(Active(overlay_names::AdSkip));
    ASSERT_TRUE(Active(overlay_names::AdClose));
    Steps(120);
    EXPECT_EQ(rewards, 1) << "granted once";
    Click(overlay_names::AdClose);
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(BuiltInAdsTest, TheBannerStripKeepsTheGamesLayoutAboveIt) {
  Make();
  auto& game = rt.CreateGameObject("Game_Canvas");
  auto& canvas = game.AddComponent<Canvas>();
  auto banner = net->CreateBannerView("unit");
  bool loaded = false;
  banner->OnBannerAdLoaded = [&] { loaded = true; };
  banner->LoadAd(AdRequest{});
  Steps(1);
  ASSERT_TRUE(loaded);
  // Measured after the load but before Show, as the height without a strip to compare with.
  const float fullHeight = canvas.CanvasRect({540, 960}).size.y;
  banner->Show();
  Steps(2);
  EXPECT_TRUE(Active(overlay_names::AdBanner));
  EXPECT_EQ(rt.GetSystem<ScreenInsets>()->bottom, BuiltInAdNetwork::kBannerHeight);
  const Rect r = canvas.CanvasRect({540, 960});
  // The bottom edge rises by the strip's height and the height shrinks by as much, so the top edge
  // stays where it was.
  EXPECT_FLOAT_EQ(r.min.y, BuiltInAdNetwork::kBannerHeight);
  EXPECT_FLOAT_EQ(r.size.y, fullHeight - BuiltInAdNetwork::kBannerHeight);
  banner->Hide();
  Steps(2);
  EXPECT_FALSE(Active(overlay_names::AdBanner));
  EXPECT_EQ(canvas.CanvasRect({540, 960}).size.y, fullHeight);
}

TEST_F(BuiltInAdsTest, TheAppsBackgroundAndForegroundReachTheListeners) {
  Make();
  std::vector<AppState> seen;
  const int id = net->AddAppStateListener([&](AppState s) { seen.push_back(s); });
  AppEvents& app = rt.GetOrAddSystem<AppEvents>();
  app.SetPaused(true);
  Steps(1);
  app.SetPaused(false);
  Steps(1);
  EXPECT_EQ(seen, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
  net->RemoveAppStateListener(id);
  // A listener still registered would add a third entry here.
  app.SetPaused(true);
  Steps(1);
  EXPECT_EQ(seen.size(), 2u);
}

// ---------------------------------------------------------------- consent

class BuiltInConsentTest : public BuiltInAdsTest {
 protected:
  // Belongs to the fixture and so outlives a BuiltInConsent made in a test; a second one built on
  // the same store plays the part of a restart.
  MemoryKeyValueStore store;
  ConsentRequestParameters Request(DebugGeography g) {
    ConsentRequestParameters r;
    r.debugSettings.debugGeography = g;
    return r;
  }
};

TEST_F(BuiltInConsentTest, GeographyDecidesWhetherConsentIsRequired) {
  // A debug geography of EEA or NotEEA overrides insideArea, and Disabled falls back to it. For
  // example, {true, NotEEA} gives NotRequired although the device counts as inside.
  struct Case {
    bool insideArea;
    DebugGeography debug;
    ConsentStatus want;
  } cases[] = {
      {false, DebugGeography::EEA, ConsentStatus::Required},
      {true, DebugGeography::NotEEA, ConsentStatus::NotRequired},
      {true, DebugGeography::Disabled, ConsentStatus::Required},
      {false, DebugGeography::Disabled, ConsentStatus::NotRequired},
  };
  for (const Case& c : cases) {
    BuiltInConsent consent(rt, store, {c.insideArea});
    bool updated = false;
    consent.Update(Request(c.debug), [&](std::optional<FormError> e) { updated = !e; });
    // No frame is stepped, so Update has to answer before it returns.
    EXPECT_TRUE(updated);
    EXPECT_EQ(consent.status(), c.want);
    // Nobody has answered a dialog in these cases, so personal data is allowed only where no
    // consent is needed.
    EXPECT_EQ(consent.PersonalDataAllowed(), c.want == ConsentStatus::NotRequired);
  }
}

TEST_F(BuiltInConsentTest, TheDialogAnswerIsStoredAndSurvivesARestart) {
  {
    BuiltInConsent consent(rt, store);
    consent.Update(Request(DebugGeography::EEA), {});
    std::shared_ptr<ConsentForm> form;
    consent.LoadForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
    ASSERT_TRUE(form);
    // Counts clean dismissals as 1 and errors as 100, so the final 101 means one of each.
    int dismissed = 0;
    form->Show([&](std::optional<FormError> e) { dismissed += e ? 100 : 1; });
    Steps(2);
    ASSERT_TRUE(consent.dialogOpen());
    EXPECT_TRUE(Active(overlay_names::ConsentAgree));
    Click(overlay_names::ConsentDisagree);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(consent.dialogOpen());
    EXPECT_EQ(consent.status(), ConsentStatus::Obtained);
    EXPECT_TRUE(consent.CanRequestAds());
    EXPECT_FALSE(consent.PersonalDataAllowed()) << "a refusal keeps the data home";
    form->Show([&](std::optional<FormError> e) { dismissed += e ? 100 : 1; });
    EXPECT_EQ(dismissed, 101) << "a form shows once";
  }
  // Runs a frame after the first consent object is gone and before its successor exists.
  Steps(1);
  BuiltInConsent restarted(rt, store);
  restarted.Update(Request(DebugGeography::EEA), {});
  EXPECT_EQ(restarted.status(), ConsentStatus::Obtained);
  // The privacy entry: the same dialog, the answer changed.
  bool closed = false;
  // Needs no LoadForm first, and opens the dialog even though an answer is already stored.
  restarted.ShowPrivacyOptionsForm([&](std::optional<FormError>) { closed = true; });
  Steps(2);
  Click(overlay_names::ConsentAgree);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(restarted.PersonalDataAllowed());
  EXPECT_EQ(store.GetInt(BuiltInConsent::AnswerKey), 1);
}

TEST_F(BuiltInConsentTest, AStoredAnswerWeNeverWriteAsksAgain) {
  // A stored number the dialog does not write counts as no answer, so the status is Required and
  // not Obtained.
  store.SetInt(BuiltInConsent::AnswerKey, 7);
  BuiltInConsent consent(rt, store);
  consent.Update(Request(DebugGeography::EEA), {});
  EXPECT_EQ(consent.status(), ConsentStatus::Required);
}

}  // namespace
}  // namespace sr
