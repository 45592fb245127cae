// The screen flow: panels and their delays on the real clock (also with the game paused), the level
// label and the bonus notice, the new-skin sequence, the reward paid once with or without a rewarded
// ad, the interstitial rule, and the plain four-panel controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/input/input_script.h"
#include "engine/ui/button.h"
#include "game/core/pp.h"
#include "game/ui/main_canvas_controller.h"
#include "screens_fixture.h"

namespace {

using namespace gametest;
using game::GameState;
using game::PP;

// One frame at 60 fps plus a little room for float rounding: a panel can only be seen to change on
// a step, so a measured delay may be off by up to one frame.
constexpr float kTol = 1.0f / 60.0f + 1e-4f;

class ScreensTest : public ScreensScene {
 protected:
  // Loads the game scene again so that values a test has just written to the store are read by
  // freshly built screens. It counts as a scene load itself, so tests read sceneLoadCount() after
  // calling it.
  void Reload() {
    rt.LoadScene(1);
    Steps(2);
  }
  // Reaches the pass screen with No Thanks showing.
  void ToPassScreen() {
    // The level has to be started before it can be passed. A failed ASSERT here leaves this helper
    // only; the calling test runs on unless it checks for it.
    Ask(GameState::MissionStart);
    Ask(GameState::MissionPass);
    ASSERT_GT(SecondsUntil([&] { return Shown("NoThanks_Button"); }), 0.0f);
  }
};

class ScreensClockTest : public ScreensTest, public ::testing::WithParamInterface<float> {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    LoadScreens();
    // Set after LoadScreens, so the screens are already up when the scale changes. With 0 the
    // scaled clock stands still while the steps go on.
    rt.time().timeScale = GetParam();
  }
};

// Each test of the suite runs once at normal speed and once paused, against the same expected
// delays. A delay counted in scaled time would never end in the second run.
INSTANTIATE_TEST_SUITE_P(TimeScale, ScreensClockTest, ::testing::Values(1.0f, 0.0f));

TEST_P(ScreensClockTest, PlayThenPassShowsThePassPanelAfterItsDelayAndNoThanksOneSecondLater) {
  EXPECT_EQ(Panels(), "Home");
  Click("Button_Play");
  EXPECT_EQ(controller().gameState, GameState::MissionStart);
  EXPECT_EQ(Panels(), "Gameplay");

  Ask(GameState::MissionPass);
  EXPECT_EQ(Panels(), "Gameplay") << "the pass panel waits";
  EXPECT_NEAR(SecondsUntil([&] { return Shown("Panel_MissionPassed"); }), panelDelay, kTol);
  EXPECT_EQ(Panels(), "MissionPassed");
  // Claim is offered from the first moment while No Thanks is held back. Its delay is measured
  // from here, because the SecondsUntil above stopped as the pass panel appeared.
  EXPECT_FALSE(Shown("NoThanks_Button"));
  EXPECT_TRUE(Shown("Claim_Button"));
  EXPECT_NEAR(SecondsUntil([&] { return Shown("NoThanks_Button"); }), game::UI_Manager::NoThanksDelay, kTol);
}

TEST_P(ScreensClockTest, FailShowsTheFailPanelAfterHalfTheDelayAndRetryReloadsTheSameLevel) {
  // SetUp has already loaded the screens with the old level, so the stored 2 needs a Reload to
  // take effect.
  store.SetInt(PP::CurrentLevelNumber_Key, 2);
  Reload();
  Click("Button_Play");
  Ask(GameState::MissionFail);
  EXPECT_NEAR(SecondsUntil([&] { return Shown("Panel_MissionFail"); }), panelDelay * 0.5f, kTol);
  EXPECT_EQ(Panels(), "MissionFail");

  // Read before the click, so that the reload is seen as a rise over this number even if other
  // loads came earlier in the test.
  const int loads = rt.sceneLoadCount();
  Click("Retry_Button");
  // The lower bound shows that Retry does not reload at once but leaves about a second first.
  EXPECT_GT(SecondsUntil([&] { return rt.sceneLoadCount() > loads; }), 0.9f);
  Steps(1);
  EXPECT_EQ(Panels(), "Home");
  // A fail must not advance the stored level: it was 2 before the attempt and is still 2 in the
  // new scene.
  EXPECT_EQ(PP::CurrentLevelNumber(), 2);
}

TEST_P(ScreensClockTest, NewSkinShowsConfettiAtOnceTheSkinPanelAfterASecondAndTakingItPasses) {
  // Four earlier fails make the reset visible further down: taking the skin brings 4 to 0 and the
  // level advance counts 1. Without the reset the count would read 5.
  store.SetInt(PP::PlayerFailedAttempts_Key, 4);
  Reload();
  Click("Button_Play");
  Ask(GameState::NewSkin);
  EXPECT_TRUE(Shown("Panel_Confetti"));
  // The flag follows the skin panel, not the request: it is still false while only the confetti
  // shows and turns true once the panel is up.
  EXPECT_FALSE(ui().newSkin);
  EXPECT_NEAR(SecondsUntil([&] { return Shown("Panel_NewSKin"); }), game::UI_Manager::NewSkinPanelDelay, kTol);
  EXPECT_EQ(Panels(), "NewSKin");
  EXPECT_TRUE(ui().newSkin);

  Click("Take_Skin_Button");
  EXPECT_EQ(PP::CurrentSpider(), 1);
  // Reset by the take, then counted again by the level advance of the pass it asks for.
  EXPECT_EQ(PP::PlayerFailedAttempts(), 1);
  EXPECT_EQ(PP::CurrentLevelNumber(), 1);
  EXPECT_EQ(controller().gameState, GameState::MissionPass);
  // After the new-skin screen the pass panel follows after 0.1 s, whatever the scene's delay.
  EXPECT_NEAR(SecondsUntil([&] { return Shown("Panel_MissionPassed"); }), game::UI_Manager::DelayAfterNewSkin, kTol);
  // The delay field itself is overwritten on this path, so the pass panel no longer waits for the
  // panelDelay that the other tests measure.
  EXPECT_FLOAT_EQ(ui().Panel_ActivationDelay, game::UI_Manager::DelayAfterNewSkin);
}

TEST_F(ScreensTest, PastTheLastSkinTheFinishGoesStraightToThePass) {
  store.SetInt(PP::CurrentSpider_Key, 19);
  LoadScreens();
  Ask(GameState::MissionStart);
  Ask(GameState::NewSkin);
  EXPECT_TRUE(Shown("Panel_Confetti"));
  // The request for a new skin has already been turned into a pass by the time Ask returns, so the
  // usual panelDelay applies below and not the short delay after a skin screen.
  EXPECT_EQ(controller().gameState, GameState::MissionPass);
  EXPECT_NEAR(SecondsUntil([&] { return Shown("Panel_MissionPassed"); }), panelDelay, kTol);
  // Two more seconds, longer than the one-second wait of the skin panel, so a wrongly scheduled
  // one would have come up by now.
  Steps(120);
  EXPECT_EQ(Panels(), "MissionPassed") << "no new-skin screen ever comes";
  EXPECT_EQ(PP::CurrentSpider(), 19);
}

TEST_F(ScreensTest, SeveralNewSkinRequestsInALevelScheduleTheSkinScreenOnce) {
  LoadScreens();
  Ask(GameState::MissionStart);
  // The squad's root and two insects reach the finish in one step, a straggler half a second later.
  Ask(GameState::NewSkin);
  Ask(GameState::NewSkin);
  Ask(GameState::NewSkin);
  // Half a second: the last request arrives while the skin panel from the first ones is still
  // pending.
  Steps(30);
  Ask(GameState::NewSkin);
  ASSERT_GT(SecondsUntil([&] { return Shown("Panel_NewSKin"); }), 0.0f);
  Steps(6);
  Click("Take_Skin_Button");
  ASSERT_GT(SecondsUntil([&] { return Shown("Panel_MissionPassed"); }), 0.0f);
  Steps(120);  // past every moment a second schedule would have fired
  EXPECT_EQ(Panels(), "MissionPassed") << "the pass screen is never covered again by the skin screen";
  // One skin and one level in spite of four requests. A second schedule would bring the skin
  // screen back and let a further take raise both.
  EXPECT_EQ(PP::CurrentSpider(), 1);
  EXPECT_EQ(PP::CurrentLevelNumber(), 1);
}

TEST_F(ScreensTest, ADoubleTapOnTakeGrantsOneSkin) {
  LoadScreens();
  Ask(GameState::MissionStart);
  Ask(GameState::NewSkin);
  ASSERT_GT(SecondsUntil([&] { return Shown("Panel_NewSKin"); }), 0.0f);
  // Both taps go straight into the input script with their own times. The fixture's Click would
  // let frames pass between them, and the second tap has to land before the screen has reacted to
  // the first.
  auto& script = sr::InputScript::Of(rt);
  script.Click(rt.time().unscaledTime, "Take_Skin_Button");
  script.Click(rt.time().unscaledTime + 2 * kFrame, "Take_Skin_Button");  // before the screen changes
  Steps(6);
  EXPECT_EQ(PP::CurrentSpider(), 1);
  EXPECT_EQ(PP::CurrentLevelNumber(), 1);
}

TEST_F(ScreensTest, TheLastSkinCanBeUnlockedAndOnlyPastItTheOfferStops) {
  store.SetInt(PP::CurrentSpider_Key, game::UI_Manager::SkinLimit);  // exactly the last index
  LoadScreens();
  Ask(GameState::MissionStart);
  Ask(GameState::NewSkin);
  ASSERT_GT(SecondsUntil([&] { return Shown("Panel_NewSKin"); }), 0.0f) << "the last skin is still offered";
  Steps(6);
  Click("Take_Skin_Button");
  // Taking the last offered skin moves the stored index one past SkinLimit, and from there on no
  // further skin is offered. The limit itself therefore has to be compared as still allowed.
  EXPECT_EQ(PP::CurrentSpider(), game::UI_Manager::SkinLimit + 1);
  ASSERT_GT(SecondsUntil([&] { return Shown("Panel_MissionPassed"); }), 0.0f);
}

// One arrival order of end events: the states are requested from left to right, and the name
// becomes the suffix of the generated test.
struct EndOrder {
  const char* name;
  std::vector<GameState> states;
};

class EndOrderTest : public ScreensTest, public ::testing::WithParamInterface<EndOrder> {};

// However the level's end events arrive, the player presses what the screen offers and the game goes
// on to a fresh scene: no screen is left whose button does nothing.
TEST_P(EndOrderTest, WhateverOrderTheEndEventsArriveInAButtonLeadsOn) {
  LoadScreens();
  Ask(GameState::MissionStart);
  for (GameState s : GetParam().states) {
    Ask(s);
    // Ten frames, about 0.17 s, so the next event comes while the skin panel of an earlier one is
    // still waiting for its second.
    Steps(10);
  }
  const int loads = rt.sceneLoadCount();
  std::vector<std::string> seen;
  // At most three presses. The longest expected way is two, taking the skin and then claiming on
  // the pass screen, so the third is slack and the bound keeps a stuck screen from looping
  // forever.
  for (int press = 0; press < 3 && rt.sceneLoadCount() == loads; ++press) {
    Steps(4 * 60);  // every delayed screen has come
    const std::string panels = Panels();
    seen.push_back(panels);
    if (panels == "NewSKin") {
      Click("Take_Skin_Button");
    } else if (panels == "MissionPassed") {
      Click("Claim_Button");
    } else if (panels == "MissionFail") {
      Click("Retry_Button");
    } else {
      // The names are compared exactly, so no panel, or some other mix of panels, ends up here.
      // ADD_FAILURE does not stop the test; the break does, and the trail below still gets
      // printed.
      ADD_FAILURE() << "no way on from " << panels;
      break;
    }
    // Two seconds, enough for the reload that follows about a second after a press. The loop
    // condition then sees the higher load count and ends.
    Steps(2 * 60);
  }
  std::string trail;
  for (const auto& p : seen) trail += p + " ";
  EXPECT_GT(rt.sceneLoadCount(), loads) << "stranded after " << trail;
}

// The last argument names each case after its order instead of a number. GoogleTest needs these
// names to be unique and made of letters and digits, so a new order needs such a name too.
INSTANTIATE_TEST_SUITE_P(
    Orders, EndOrderTest,
    ::testing::Values(EndOrder{"Skin", {GameState::NewSkin}},
                      EndOrder{"PassSkin", {GameState::MissionPass, GameState::NewSkin}},
                      EndOrder{"SkinPass", {GameState::NewSkin, GameState::MissionPass}},
                      EndOrder{"FailPassSkin", {GameState::MissionFail, GameState::MissionPass, GameState::NewSkin}},
                      EndOrder{"FailSkin", {GameState::MissionFail, GameState::NewSkin}},
                      EndOrder{"PassFailSkin", {GameState::MissionPass, GameState::MissionFail, GameState::NewSkin}},
                      EndOrder{"SkinFail", {GameState::NewSkin, GameState::MissionFail}}),
    [](const ::testing::TestParamInfo<EndOrder>& info) { return std::string(info.param.name); });

TEST_F(ScreensTest, LevelLabelAndBonusNoticeFollowTheStoredLevel) {
  LoadScreens();
  // The stored level counts from 0 and the label from 1, so 2 reads as 3. The rows sit on both
  // sides of the bonus levels, for example 98 and 99.
  struct Case {
    int stored;
    const char* label;
  } cases[] = {{0, "LVL : 1"}, {1, "LVL : 2"}, {2, "LVL : 3"}, {3, "LVL : BONUS"},
               {4, "LVL : 5"}, {7, "LVL : BONUS"}, {10, "LVL : 11"}, {98, "LVL : 99"}, {99, "LVL : BONUS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    store.SetInt(PP::CurrentLevelNumber_Key, c.stored);
    Reload();
    EXPECT_EQ(Obj("Level_Text").GetComponent<sr::Text>()->text, c.label);
    // Every fourth level is a bonus level: 3, 7 and 99 leave 3 when divided by 4, while 10 leaves
    // 2 and shows its number.
    const bool bonus = c.stored % 4 == 3;
    EXPECT_EQ(Shown("Panel_BonusLevel"), bonus);
    EXPECT_TRUE(Shown("Panel_Home"));
    if (!bonus) continue;
    EXPECT_FLOAT_EQ(ui().Image_BonusLevel->fillAmount, 1.0f);
    auto& cont = *ui().Button_Continue;
    EXPECT_FALSE(cont.interactable);
    // A press during the lock must be swallowed and not remembered: the notice has to stay up
    // until a second press after the lock ends.
    Click("Continue_Button");
    EXPECT_TRUE(Shown("Panel_BonusLevel")) << "Continue is locked at first";
    // The three frames stand for the time that had already run since the notice came up, before
    // this measuring began.
    EXPECT_NEAR(SecondsUntil([&] { return cont.interactable; }) + 3 * kFrame, game::UI_Manager::ContinueLock, kTol);
    Click("Continue_Button");
    EXPECT_FALSE(Shown("Panel_BonusLevel"));
  }
}

TEST_F(ScreensTest, ClaimAndNoThanksPayOnceAndReloadOnceWithoutAds) {
  LoadScreens();
  // The first press decides the amount, 150 for No Thanks and 450 for Claim, and a second press on
  // either button adds nothing.
  struct Case {
    std::vector<std::string> presses;
    int paid;
  } cases[] = {
      {{"NoThanks_Button", "NoThanks_Button"}, 150},
      {{"Claim_Button", "Claim_Button"}, 450},
      {{"Claim_Button", "NoThanks_Button"}, 450},
      {{"NoThanks_Button", "Claim_Button"}, 150},
  };
  // The stored level is not reset between the cases, so every pass raises it by one and the four
  // cases end at levels 1 to 4.
  int level = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presses[0] + " then " + c.presses[1]);
    store.SetInt(PP::PlayerCash_Key, 100);
    Reload();
    ToPassScreen();
    ++level;
    const int loads = rt.sceneLoadCount();
    for (const auto& p : c.presses) Click(p);
    EXPECT_EQ(PP::PlayerCash(), 100 + c.paid);
    EXPECT_TRUE(Shown("Reward_Images"));
    EXPECT_GT(SecondsUntil([&] { return rt.sceneLoadCount() > loads; }), 0.9f);
    // Four more seconds, in which a reload scheduled by the second press would raise the count to
    // loads + 2.
    Steps(240);
    EXPECT_EQ(rt.sceneLoadCount(), loads + 1) << "one reload";
    EXPECT_EQ(Panels(), "Home") << "the next level is up";
    EXPECT_EQ(PP::PlayerCash(), 100 + c.paid);
    EXPECT_EQ(CashText(), std::to_string(100 + c.paid));
    EXPECT_EQ(PP::CurrentLevelNumber(), level);
  }
}

class ScreensAdsTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Has to be set before LoadScreens, which builds the scene with or without the ad manager.
    withAds = true;
    LoadScreens();
    store.SetInt(PP::PlayerCash_Key, 100);
    ToPassScreen();
    // Drops what loading and reaching the pass screen have written to the journal, so the tests
    // count only what their own presses ask for.
    ads.clear();
  }
  int Rewarded() { return static_cast<int>(std::count(ads.begin(), ads.end(), "rewarded")); }
};

TEST_F(ScreensAdsTest, WithAReadyAdClaimPaysOnTheRewardOnlyAndOnce) {
  adManager->rewardedReady = true;
  const int loads = rt.sceneLoadCount();
  Click("Claim_Button");
  EXPECT_EQ(Rewarded(), 1);
  EXPECT_EQ(PP::PlayerCash(), 100) << "nothing until the ad pays";
  Click("Claim_Button");  // pressed again while the ad is up: the newer ad's action replaces the first
  EXPECT_EQ(Rewarded(), 2);
  // A copy of the action, taken before the reward runs, so that the same reward can be delivered
  // again later, even after the scene has changed.
  auto stale = adManager->pendingAction;
  adManager->EarnReward();
  // Two ads were asked for but one payment is made: 100 + 450, not 100 + 900.
  EXPECT_EQ(PP::PlayerCash(), 100 + 450);
  stale();  // a reward that arrives twice
  Click("NoThanks_Button");
  EXPECT_EQ(PP::PlayerCash(), 100 + 450);
  EXPECT_GT(SecondsUntil([&] { return rt.sceneLoadCount() > loads; }), 0.9f);
  Steps(120);
  EXPECT_EQ(rt.sceneLoadCount(), loads + 1);
  stale();  // and once more after the scene that asked for it is gone
  EXPECT_EQ(PP::PlayerCash(), 100 + 450);
  EXPECT_EQ(Panels(), "Home");
}

TEST_F(ScreensAdsTest, AnAdClosedWithoutRewardLeavesBothButtonsWorking) {
  adManager->rewardedReady = true;
  Click("Claim_Button");
  // EarnReward is never called here, which stands for the closed ad. The kept action plays the
  // reward that turns up late.
  auto never = adManager->pendingAction;  // the player closes the ad before the reward
  EXPECT_EQ(PP::PlayerCash(), 100);
  EXPECT_EQ(Panels(), "MissionPassed");
  Click("NoThanks_Button");
  // No Thanks still pays its 150 on top of 100: asking for an ad must not count as having paid the
  // reward.
  EXPECT_EQ(PP::PlayerCash(), 250);
  never();  // a late reward for the closed ad pays nothing more
  EXPECT_EQ(PP::PlayerCash(), 250);
  const int loads = rt.sceneLoadCount();
  EXPECT_GT(SecondsUntil([&] { return rt.sceneLoadCount() > loads; }), 0.0f);
}

TEST_F(ScreensAdsTest, WithoutAReadyAdClaimPaysAtOnce) {
  adManager->rewardedReady = false;
  Click("Claim_Button");
  EXPECT_EQ(Rewarded(), 0);
  EXPECT_EQ(PP::PlayerCash(), 550);
  const int loads = rt.sceneLoadCount();
  EXPECT_GT(SecondsUntil([&] { return rt.sceneLoadCount() > loads; }), 0.9f);
  Steps(120);
  EXPECT_EQ(rt.sceneLoadCount(), loads + 1);
}

TEST_F(ScreensTest, InterstitialComesSixTenthsAfterThePassPanelWhenTheRuleSelectsTheLevel) {
  withAds = true;
  LoadScreens();
  struct Case {
    // The rows fit a first ad at level 3 and then one every `frequency` levels. With 2, levels 3,
    // 5 and 7 show one and 4 does not; with 0 level 3 shows one but 6 does not. Negative values
    // and INT_MIN must not break the remainder.
    int before;  // stored level when the pass comes; the rule sees before + 1
    int frequency;
    bool shown;
  } cases[] = {
      {2, 2, true},   {2, 0, true},  {2, -5, true}, {3, 2, false},     {4, 2, true},  {6, 2, true},
      {5, 3, true},   {4, 3, false}, {5, 0, false}, {3, -1, true},     {1, 1, false}, {9, 1, true},
      {6, INT_MIN, false}, {8, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " f=" + std::to_string(c.frequency));
    store.SetInt(PP::CurrentLevelNumber_Key, c.before);
    store.SetInt(PP::Ads_Frequency_Key, c.frequency);
    Reload();
    // Cleared after the reload, because loading with ads writes to the journal too and the
    // comparison below is for the whole journal.
    ads.clear();
    Ask(GameState::MissionStart);
    Ask(GameState::MissionPass);
    ASSERT_GT(SecondsUntil([&] { return Shown("Panel_MissionPassed"); }), 0.0f);
    Steps(34);  // 0.567 s
    EXPECT_TRUE(ads.empty());
    // Now 38 frames, 0.633 s, so the two checks close in on the 0.6 s from both sides.
    Steps(4);
    const std::vector<std::string> want =
        c.shown ? std::vector<std::string>{"interstitial@" + std::to_string(c.before + 1)} : std::vector<std::string>{};
    EXPECT_EQ(ads, want);
    Steps(120);
    EXPECT_EQ(ads, want) << "asked at most once";
  }
}

TEST_F(ScreensTest, CashTextShowsTheStoredWalletAndCatchesUpWhenTheRewardArrives) {
  LoadScreens();
  for (int cash : {0, 7, 1250, 1000000}) {
    store.SetInt(PP::PlayerCash_Key, cash);
    Reload();
    EXPECT_EQ(CashText(), std::to_string(cash));
  }
  store.SetInt(PP::PlayerCash_Key, 1250);
  Reload();
  ToPassScreen();
  const int loads = rt.sceneLoadCount();
  Click("NoThanks_Button");
  // The wallet is paid at the click, 1250 + 150, while the text still shows the old sum. Money is
  // thus stored even if the coins never finish flying.
  EXPECT_EQ(PP::PlayerCash(), 1400);
  EXPECT_EQ(CashText(), "1250") << "the text waits for the coins";
  const float arrived = SecondsUntil([&] { return CashText() == "1400"; });
  EXPECT_GT(arrived, 0.0f);
  EXPECT_EQ(rt.sceneLoadCount(), loads) << "the coins land before the next scene takes over";
  // One frame for the coins to go after the text has caught up; none may be left in the scene
  // then.
  Steps(1);
  for (const auto& o : rt.objects()) EXPECT_NE(o->name, "Reward_Coin");
}

TEST_F(ScreensTest, EachEndScreenPlaysItsClipOnceAsItShows) {
  LoadScreens();
  struct Case {
    GameState request;
    const char* panel;
    const char* clip;
  } cases[] = {{GameState::MissionPass, "Panel_MissionPassed", "MissionPass"},
               {GameState::MissionFail, "Panel_MissionFail", "MissionFail"},
               {GameState::NewSkin, "Panel_NewSKin", "New_Skin_Unlocked"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    Reload();
    // The log is emptied after the reload, so the exact counts below cover this case alone.
    audio().Clear();
    Ask(GameState::MissionStart);
    Ask(c.request);
    // Stepped by hand instead of with SecondsUntil, to check on every frame that nothing plays
    // before the panel shows. The time limit keeps the loop from running forever if it never does.
    while (!Shown(c.panel)) {
      EXPECT_TRUE(audio().plays().empty());
      rt.Step(kFrame);
      ASSERT_LT(rt.time().unscaledTime, 100.0f);
    }
    // An ASSERT, since plays()[0] is read below and must exist. The clip has to be logged by the
    // same frame in which the panel is first seen.
    ASSERT_EQ(audio().plays().size(), 1u);
    EXPECT_EQ(audio().CountPlays(c.clip), 1);
    EXPECT_FLOAT_EQ(audio().plays()[0].volumeScale, 1.0f);
    Steps(90);
    EXPECT_EQ(audio().plays().size(), 1u);
  }
}

TEST_F(ScreensTest, MainCanvasControllerShowsItsPanelsAtOnce) {
  // The hook adds a second canvas to the scene, so the plain controller gets the same state
  // changes as the full screens. It has to be set before Load, which builds the scene.
  extra = [](sr::Runtime& r) {
    auto& canvas = r.CreateGameObject("Side_Canvas");
    auto& c = canvas.AddComponent<game::Main_Canvas_Controller>();
    c.Panel_Home = &r.CreateGameObject("Home", &canvas.transform());
    c.Panel_Gameplay = &r.CreateGameObject("Gameplay", &canvas.transform());
    c.Panel_MissionPassed = &r.CreateGameObject("Passed", &canvas.transform());
    c.Panel_MissionFail = &r.CreateGameObject("Failed", &canvas.transform());
  };
  Load();
  // Joins the names of all active panels with a plus sign, so two panels open at once would read
  // as "Home+Passed" and fail the comparison.
  auto shown = [&] {
    std::string out;
    for (const char* n : {"Home", "Gameplay", "Passed", "Failed"})
      if (Obj(n).activeSelf()) out += std::string(out.empty() ? "" : "+") + n;
    return out;
  };
  EXPECT_EQ(shown(), "Home") << "the first Home reaches it";
  // WallSmashing and NewSkin have no panel here and must leave Gameplay up. The later rows switch
  // straight from one end panel to another, so the old one has to be hidden each time.
  struct Step {
    GameState state;
    const char* panels;
  } steps[] = {{GameState::MissionStart, "Gameplay"}, {GameState::WallSmashing, "Gameplay"},
               {GameState::NewSkin, "Gameplay"},      {GameState::MissionFail, "Failed"},
               {GameState::MissionPass, "Passed"},    {GameState::Home, "Home"}};
  for (const Step& s : steps) {
    Ask(s.state);
    EXPECT_EQ(shown(), s.panels) << static_cast<int>(s.state);
  }
}

}  // namespace
