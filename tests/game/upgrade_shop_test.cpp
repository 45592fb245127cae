// The upgrade shop on a small home screen: price and level texts under the ceiling, the cap by skin,
// the ad button as the cash changes, a purchase through the real button (cash, level, shooting
// values, sound, haptic pulse in the same frame), the double tap, and the rewarded-ad path.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "test_clip.h"
#include "engine/haptics/haptics.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/pp.h"
#include "game/ui/upgrade_manager.h"
#include "screens_fixture.h"

namespace {

using namespace gametest;
using game::PP;
using Kind = game::Upgrade_Manager::Kind;

// The index into this array is the card number throughout: 0 is Power, 1 FireRate, 2 Range. The
// array of things in BuildShop has to keep the same order, and the names are also the object names
// that clicks look for.
constexpr const char* kNames[3] = {"Power", "FireRate", "Range"};

class ShopTest : public ScreensScene {
 protected:
  // Row i holds the values at upgrade level i: level 1 means fire rate 20, range 3 and power 2.
  // The scene gets a pointer to this table, so every reload uses the same one.
  game::Upgrade_Data table;
  sr::AudioClipPtr upgradeClip = game_test::TestClip("Upgrade");

  void SetUp() override {
    ScreensScene::SetUp();
    //                 fire rate, range, power
    table.UpgradeData = {{10.0f, 2.0f, 1.0f}, {20.0f, 3.0f, 2.0f}, {34.0f, 3.5f, 5.0f}, {40.0f, 4.0f, 8.0f}};
    // The base hook is copied before extra is replaced, so the new one can call it without calling
    // itself. BuildShop runs after it because it looks up objects by type and uses them without a
    // null check.
    auto canvas = extra;
    extra = [this, canvas](sr::Runtime& r) {
      canvas(r);
      BuildShop(r);
    };
  }

  // Looked up anew on each call, because a reload builds another manager. A reference kept across
  // Reload would point at the old scene's one.
  game::Upgrade_Manager& shop() { return *rt.FindObjectOfType<game::Upgrade_Manager>(true); }
  std::string TextOf(const std::string& name) { return Obj(name).GetComponent<sr::Text>()->text; }
  std::string LevelText(int i) { return TextOf(std::string(kNames[i]) + "_Level"); }
  std::string PriceText(int i) { return TextOf(std::string(kNames[i]) + "_Price"); }
  bool AdShown(int i) { return Shown(std::string(kNames[i]) + "_Ad"); }
  bool Capped(int i) { return Shown(std::string(kNames[i]) + "_Max"); }
  int Pulses() { return rt.GetOrAddSystem<sr::Haptics>().CountPulses(sr::HapticKind::Success); }
  int UpgradeSounds() { return audio().CountPlays("Upgrade"); }
  void Reload(int cash) {
    // The cash is written before the load, so the new scene builds its texts and ad buttons from
    // it.
    PP::SetPlayerCash(cash);
    rt.LoadScene(1);
    Steps(2);
  }

 private:
  sr::GameObject& Widget(sr::Runtime& r, sr::GameObject& parent, const std::string& name, glm::vec2 pos,
                         glm::vec2 size) {
    auto& go = r.CreateGameObject(name, &parent.transform());
    auto& rect = go.AddComponent<sr::RectTransform>();
    rect.anchoredPosition = pos;
    rect.sizeDelta = size;
    return go;
  }

  // Three cards laid out as the game does: the ad overlay and the cap cover are children of the card,
  // the cover catches touches with a button that cannot be pressed.
  void BuildShop(sr::Runtime& r) {
    r.FindObjectOfType<game::Sound_Manager>(true)->Upgrade = upgradeClip;
    auto& squad = r.CreateGameObject("Squad");
    squad.AddComponent<game::Shooting_Mechanic>().Upgrade_Data = &table;

    // The shop hangs under the home panel, so it is shown and hidden together with it.
    auto* home = r.FindObjectOfType<game::UI_Manager>(true)->Panel_Home.Get();
    auto& panel = r.CreateGameObject("Panel_Shop", &home->transform());
    panel.AddComponent<sr::RectTransform>().StretchToParent();
    auto& manager = panel.AddComponent<game::Upgrade_Manager>();
    game::Upgrade_Button_Things* things[3] = {&manager.Power, &manager.FireRate, &manager.Range};
    for (int i = 0; i < 3; ++i) {
      const std::string n = kNames[i];
      // The cards sit at x = -300, 0 and 300. At 260 wide they leave a gap of 40, so a tap in the
      // middle of one never reaches its neighbour.
      auto& card = Widget(r, panel, n, {-300.0f + 300.0f * static_cast<float>(i), -700.0f}, {260, 320});
      card.AddComponent<sr::Image>();
      card.AddComponent<sr::Button>();
      things[i]->Button_Main = &card;
      things[i]->Text_Level = &Widget(r, card, n + "_Level", {0, 60}, {200, 60}).AddComponent<sr::Text>();
      things[i]->Text_Price = &Widget(r, card, n + "_Price", {0, -60}, {200, 60}).AddComponent<sr::Text>();
      // Same place and size as the card, and added after the texts. While it is shown, a tap on
      // the card lands on it and cannot become a purchase with cash.
      auto& ad = Widget(r, card, n + "_Ad", {0, 0}, {260, 320});
      ad.AddComponent<sr::Image>();
      ad.AddComponent<sr::Button>();
      ad.SetActive(false);
      things[i]->Button_Ad = &ad;
      auto& cover = Widget(r, card, n + "_Max", {0, 0}, {260, 320});
      cover.AddComponent<sr::Image>();
      // A button that cannot be pressed still takes the touch, which keeps it from the card below.
      cover.AddComponent<sr::Button>().interactable = false;
      cover.SetActive(false);
      things[i]->Button_Disabled = &cover;
    }
  }
};

struct TextCase {
  int level;
  int ceiling;
  const char* levelText;
  const char* priceText;
};

class ShopTextTest : public ShopTest, public ::testing::WithParamInterface<TextCase> {};

// The price is 150 times the level plus one, held at the ceiling: level 5 costs 900, level 6 would
// cost 1050 and shows 1000. For INT_MAX the label needs level + 1, which no longer fits an int, so
// the sum has to be made in a wider type.
INSTANTIATE_TEST_SUITE_P(Levels, ShopTextTest,
                         ::testing::Values(TextCase{0, 1000, "LV.1", "150"}, TextCase{1, 1000, "LV.2", "300"},
                                           TextCase{5, 1000, "LV.6", "900"}, TextCase{6, 1000, "LV.7", "1000"},
                                           TextCase{40, 1000, "LV.41", "1000"}, TextCase{2, 500, "LV.3", "450"},
                                           TextCase{3, 500, "LV.4", "500"}, TextCase{0, 100, "LV.1", "100"},
                                           // A level stored below 0 reads as level 0, never a price below 150.
                                           TextCase{-7, 1000, "LV.1", "150"},
                                           TextCase{INT_MAX, 1000, "LV.2147483648", "1000"}));

TEST_P(ShopTextTest, LevelAndPriceTextsFollowTheStoredLevelUnderTheCeiling) {
  const TextCase c = GetParam();
  PP::SetCurrentFirerateLevel(c.level);
  PP::SetMaxUpgradePrice(c.ceiling);
  // The highest skin, whose cap of 60 keeps the ordinary levels in the table, up to 40, from being
  // covered.
  PP::SetCurrentSpider(19);
  LoadScreens();
  EXPECT_EQ(LevelText(1), c.levelText);
  EXPECT_EQ(PriceText(1), c.priceText);
  EXPECT_EQ(LevelText(0), "LV.1");
  // The untouched Power card is at level 0 but shares the ceiling, so with a ceiling of 100 it
  // costs 100 and not 150.
  EXPECT_EQ(PriceText(0), std::to_string(std::min(150, c.ceiling)));
}

TEST_F(ShopTest, ACeilingBelowOneIsReplacedByTheDefaultWithOneErrorLine) {
  // Has to exist before LoadScreens, or the line logged by the first scene would be missed and the
  // count below would be 1.
  sr::LogCapture log;
  PP::SetMaxUpgradePrice(0);
  PP::SetCurrentPowerLevel(2);
  PP::SetPlayerCash(10);
  LoadScreens();
  EXPECT_EQ(PriceText(0), "450");
  EXPECT_EQ(PriceText(1), "150");
  Click("Power");  // the ad overlay takes it: no level for 10 cash
  Reload(1000);
  EXPECT_EQ(PriceText(0), "450");
  EXPECT_EQ(log.ErrorCount(), 2) << "one line per scene";
  Click("Power");
  // 1000 minus the 450 of level 2. The replaced ceiling holds for the payment as well as for the
  // text.
  EXPECT_EQ(PP::PlayerCash(), 550);
  EXPECT_EQ(PP::CurrentPowerLevel(), 3);
}

struct CapCase {
  int skin;
  int level;
  bool capped;
};

class ShopCapTest : public ShopTest, public ::testing::WithParamInterface<CapCase> {};

// The cap is 3 * skin + 3: 3 for skin 0, 6 for skin 1 and 60 for skin 19. Each is tried at the cap
// and below it. Skin -4 counts as 0 and 5000 as 19.
INSTANTIATE_TEST_SUITE_P(Skins, ShopCapTest,
                         ::testing::Values(CapCase{0, 2, false}, CapCase{0, 3, true}, CapCase{1, 3, false},
                                           CapCase{1, 5, false}, CapCase{1, 6, true}, CapCase{19, 59, false},
                                           CapCase{19, 60, true},
                                           // Skins outside 0..19 (a tampered save) are clamped.
                                           CapCase{-4, 3, true}, CapCase{5000, 60, true}, CapCase{5000, 59, false}));

TEST_P(ShopCapTest, TheCoverShowsFromLevelThreeTimesTheSkinPlusThree) {
  const CapCase c = GetParam();
  PP::SetCurrentSpider(c.skin);
  PP::SetCurrentRangeLevel(c.level);
  // Plenty for one level, so a refused purchase can only come from the cover and not from the
  // price.
  PP::SetPlayerCash(5000);
  LoadScreens();
  EXPECT_EQ(Capped(2), c.capped);
  EXPECT_FALSE(Capped(0));
  // A covered card cannot be bought, through the button or its handler.
  Click("Range");
  // On an open card the click above has already bought a level, and this call right after it must
  // not buy another: the expected result is level + 1, not level + 2. The guard against double
  // taps therefore has to hold for direct calls too.
  shop().BuyWithCash(Kind::Range);
  EXPECT_EQ(PP::CurrentRangeLevel(), c.capped ? c.level : c.level + 1);
}

TEST_F(ShopTest, ThePriceExactlyBuysTheLevelAndTheAdButtonThenShowsForTheNext) {
  // One below the first price of 150, so the ad button shows; with exactly 150 after the reload it
  // does not.
  PP::SetPlayerCash(149);
  LoadScreens();
  EXPECT_TRUE(AdShown(0));
  EXPECT_TRUE(AdShown(1));
  Reload(150);
  EXPECT_FALSE(AdShown(0));

  Click("Power");
  EXPECT_EQ(PP::PlayerCash(), 0);
  EXPECT_EQ(PP::CurrentPowerLevel(), 1);
  EXPECT_TRUE(AdShown(0)) << "300 for the next level";
  EXPECT_TRUE(AdShown(1)) << "the other cards follow the wallet too";
  EXPECT_EQ(CashText(), "0");
}

TEST_F(ShopTest, TheLastLevelBeforeTheCapShowsTheCoverNotTheAdButton) {
  // Level 2 costs 450 and the cap for skin 0 is 3, so this purchase empties the wallet and reaches
  // the cap at once. Both the ad button and the cover would then have a reason to show, and the
  // cover wins.
  PP::SetCurrentPowerLevel(2);
  PP::SetPlayerCash(450);
  LoadScreens();
  Click("Power");
  EXPECT_EQ(PP::CurrentPowerLevel(), 3);
  EXPECT_EQ(PP::PlayerCash(), 0);
  EXPECT_TRUE(Capped(0));
  EXPECT_FALSE(AdShown(0));
}

TEST_F(ShopTest, APurchaseUpdatesTextsCashShootingValuesSoundAndPulseInTheSameFrame) {
  PP::SetPlayerCash(1000);
  PP::SetPlayerVibrationState(1);
  LoadScreens();
  auto& shooter = *game::Shooting_Mechanic::instance;
  EXPECT_FLOAT_EQ(shooter.Shoot_Power, 1.0f);
  EXPECT_EQ(CashText(), "1000");

  shop().BuyWithCash(Kind::Power);  // what the button's click runs, here without a frame between
  EXPECT_EQ(LevelText(0), "LV.2");
  EXPECT_EQ(PriceText(0), "300");
  EXPECT_EQ(CashText(), "850");
  EXPECT_FLOAT_EQ(shooter.Shoot_Power, 2.0f);
  // Buying power reads the new row for power only: the fire rate stays at its level 0 value of 10.
  EXPECT_FLOAT_EQ(shooter.Shoot_FireRate, 10.0f);
  EXPECT_EQ(UpgradeSounds(), 1);
  EXPECT_EQ(Pulses(), 1);

  Steps(30);
  // 1 switches the vibration on and 2 off. The second purchase must still play its sound while the
  // pulse count stays at 1.
  PP::SetPlayerVibrationState(2);
  Click("FireRate");
  EXPECT_EQ(PP::CurrentFirerateLevel(), 1);
  // FireRate was still at level 0, so it costs 150 whatever Power has reached: 850 - 150.
  EXPECT_EQ(PP::PlayerCash(), 700);
  EXPECT_FLOAT_EQ(shooter.Shoot_FireRate, 20.0f);
  EXPECT_EQ(UpgradeSounds(), 2);
  EXPECT_EQ(Pulses(), 1) << "vibration off: no pulse";
}

TEST_F(ShopTest, CashOneBelowThePriceBuysNothing) {
  PP::SetCurrentFirerateLevel(1);
  // Level 1 costs 300. The handler is called directly, past the ad overlay, so it has to check the
  // cash itself.
  PP::SetPlayerCash(299);
  LoadScreens();
  shop().BuyWithCash(Kind::FireRate);
  EXPECT_EQ(PP::PlayerCash(), 299);
  EXPECT_EQ(PP::CurrentFirerateLevel(), 1);
  EXPECT_EQ(UpgradeSounds(), 0);
}

TEST_F(ShopTest, ADoubleTapBuysOneLevelAndATapAfterThePulseBuysTheNext) {
  PP::SetPlayerCash(1000);
  LoadScreens();
  auto& script = sr::InputScript::Of(rt);
  const double now = rt.time().unscaledTime;
  // The taps are 0.1 s apart, and without the guard the second would buy level 2 for another 300.
  // The half second of steps that follows runs both taps and lets the card become ready again.
  script.Click(now, "Power").Click(now + 0.1f, "Power");
  Steps(30);
  EXPECT_EQ(PP::CurrentPowerLevel(), 1);
  EXPECT_EQ(PP::PlayerCash(), 850);
  EXPECT_EQ(UpgradeSounds(), 1);
  // Two fingers in one frame are a double tap too.
  script.Click(rt.time().unscaledTime, "Power", 0).Click(rt.time().unscaledTime, "Power", 1);
  // The next level was bought once: 850 - 300 leaves 550, though two fingers tapped.
  Steps(30);
  EXPECT_EQ(PP::CurrentPowerLevel(), 2);
  EXPECT_EQ(PP::PlayerCash(), 550);
  // Another card is its own: a tap on it right after is a purchase of its own.
  script.Click(rt.time().unscaledTime, "Range").Click(rt.time().unscaledTime + 0.05f, "FireRate");
  Steps(10);
  EXPECT_EQ(PP::CurrentRangeLevel(), 1);
  EXPECT_EQ(PP::CurrentFirerateLevel(), 1);
  // Two first levels at 150 each: 550 - 300. A guard shared by all cards would have refused the
  // second tap and left 400.
  EXPECT_EQ(PP::PlayerCash(), 250);
}

TEST_F(ShopTest, WithoutAnAdvertisingManagerTheAdButtonDoesNothing) {
  sr::LogCapture log;
  // Below the first price, so the ad button shows even though withAds is left unset and there is
  // nothing to play an ad.
  PP::SetPlayerCash(20);
  LoadScreens();
  ASSERT_TRUE(AdShown(2));
  Click("Range_Ad");
  Steps(30);
  EXPECT_EQ(PP::CurrentRangeLevel(), 0);
  EXPECT_EQ(PP::PlayerCash(), 20);
  EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(ShopTest, TheRewardedAdGrantsTheLevelWithoutCashOrPulse) {
  withAds = true;
  PP::SetPlayerCash(20);
  PP::SetPlayerVibrationState(1);
  LoadScreens();
  Click("Range_Ad");
  // The whole journal is compared: the banner comes with the scene, and the click adds one request
  // for a rewarded ad.
  ASSERT_EQ(ads, (Journal{"banner", "rewarded"}));
  EXPECT_EQ(PP::CurrentRangeLevel(), 0) << "nothing until the reward";
  adManager->EarnReward();
  EXPECT_EQ(PP::CurrentRangeLevel(), 1);
  EXPECT_EQ(LevelText(2), "LV.2");
  EXPECT_EQ(PP::PlayerCash(), 20);
  // The vibration is on, so the missing pulse belongs to the ad path and not to the setting. The
  // sound and the new range do come, as with a paid level.
  EXPECT_EQ(Pulses(), 0);
  EXPECT_EQ(UpgradeSounds(), 1);
  EXPECT_FLOAT_EQ(game::Shooting_Mechanic::instance->Shoot_Range, 3.0f);
}

TEST_F(ShopTest, ARewardThatArrivesAfterTheSceneHasGoneStillGrantsTheLevel) {
  withAds = true;
  PP::SetPlayerCash(0);
  LoadScreens();
  Click("Power_Ad");
  // The shop that asked for the ad is gone when the reward runs. Its action must therefore work on
  // the stored progress and not rely on the old scene's cards.
  rt.LoadScene(1);
  Steps(2);
  adManager->EarnReward();
  EXPECT_EQ(PP::CurrentPowerLevel(), 1);
  EXPECT_EQ(PP::PlayerCash(), 0);
}

}  // namespace
