// The screens as built for the game: a level played through its buttons by name (the path the
// autoplay bot takes), the size and reach of every button on a phone screen, the run's touches left
// to steering, and the splash bar leading into the game scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/autoplay_bot.h"
#include "content/squad_builder.h"
#include "content/ui/game_canvas.h"
#include "content/ui/splash_canvas.h"
#include "content/ui/ui_names.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/button.h"
#include "engine/ui/model_view.h"
#include "engine/ui/text.h"
#include "game/core/pp.h"
#include "game/game_scene_fixture.h"
#include "game/player/levels_ref.h"
#include "game/ui/new_panel.h"
#include "platform/render/frame_capture.h"
#include "platform/render/renderer.h"
#include "platform/sdl_window.h"

namespace {

using namespace gametest;
using game::GameState;
using game::PP;
namespace names = content::ui_names;

class GameCanvasTest : public GameScene {
 protected:
  void SetUp() override {
    GameScene::SetUp();
    sr::InputScript::Of(rt);
    extra = [](sr::Runtime& r) { content::BuildGameCanvas(r); };
  }
  bool Shown(const char* name) { return rt.Find(name) != nullptr; }
  std::string TextOf(const char* name) { return rt.Find(name)->GetComponent<sr::Text>()->text; }
  void Click(const char* name) {
    sr::InputScript::Of(rt).Click(rt.time().unscaledTime, name);
    Steps(2);
  }
  // Steps until the named object shows, at most `limit` real seconds.
  bool WaitFor(const char* name, float limit = 3.0f) {
    for (float t = 0; t < limit; t += kFrame) {
      if (Shown(name)) return true;
      rt.Step(kFrame);
    }
    return Shown(name);
  }
};

TEST_F(GameCanvasTest, ALevelPlayedThroughTheButtonsByName) {
  sr::LogCapture log;
  store.SetInt(PP::PlayerCash_Key, 40);
  Load();
  ASSERT_NE(game::Reference_Manager::instance->UI_Manager.Get(), nullptr) << "wired into the directory";
  EXPECT_TRUE(Shown(names::PanelHome));
  EXPECT_EQ(TextOf(names::LevelText), "LVL : 1");
  EXPECT_EQ(TextOf(names::CashText), "40");
  EXPECT_FALSE(Shown(names::PanelBonusLevel));

  Click(names::Play);
  EXPECT_EQ(controller().gameState, GameState::MissionStart);
  EXPECT_TRUE(Shown(names::PanelGameplay));
  EXPECT_FALSE(Shown(names::PanelHome));
  EXPECT_TRUE(Shown(names::CashText)) << "the wallet stays in view during the run";

  Ask(GameState::NewSkin);  // the finish
  EXPECT_TRUE(Shown(names::PanelConfetti));
  ASSERT_TRUE(WaitFor(names::TakeSkin));
  EXPECT_NE(rt.Find(names::SkinPreview), nullptr);
  Click(names::TakeSkin);
  ASSERT_TRUE(WaitFor(names::Claim));
  EXPECT_FALSE(Shown(names::NoThanks));
  ASSERT_TRUE(WaitFor(names::NoThanks));
  const int loads = rt.sceneLoadCount();
  Click(names::Claim);  // no chooser in this scene: the plain multiplier
  EXPECT_EQ(PP::PlayerCash(), 40 + 150);
  EXPECT_TRUE(Shown(names::RewardImages));
  ASSERT_TRUE(WaitFor(names::Play, 3.0f));
  Steps(1);  // the new scene's Starts (label, wallet) run in the step after the switch
  EXPECT_EQ(rt.sceneLoadCount(), loads + 1);
  EXPECT_EQ(TextOf(names::LevelText), "LVL : 2");
  EXPECT_EQ(TextOf(names::CashText), "190");
  EXPECT_EQ(PP::CurrentSpider(), 1);

  // A fail, then Retry: the same level again.
  Click(names::Play);
  Ask(GameState::MissionFail);
  ASSERT_TRUE(WaitFor(names::Retry));
  Click(names::Retry);
  ASSERT_TRUE(WaitFor(names::Play, 3.0f));
  Steps(1);
  EXPECT_EQ(rt.sceneLoadCount(), loads + 2);
  EXPECT_EQ(TextOf(names::LevelText), "LVL : 2");
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_EQ(sr::InputScript::Of(rt).missedClicks(), 0);
}

TEST_F(GameCanvasTest, TheNewSkinCardShowsTheOfferedInsectOnItsOwnStage) {
  sr::LogCapture log;
  content::RegisterPlayerInsectTemplates(rt);
  store.SetInt(PP::CurrentSpider_Key, 7);
  Load();
  auto* preview = rt.FindObjectOfType<game::NewPanel>(true);
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->Insects.size(), 19u);  // the skins on offer, 1..19
  sr::Transform* holder = preview->Model_Character.Get();
  ASSERT_NE(holder, nullptr);
  const auto tweens = holder->gameObject().GetComponentsInChildren<sr::TweenAnimation>(true);
  ASSERT_EQ(tweens.size(), 2u);
  for (const auto* t : tweens) EXPECT_FALSE(t->autoplay) << t->id;

  Click(names::Play);
  Ask(GameState::NewSkin);
  ASSERT_TRUE(WaitFor(names::TakeSkin));
  Steps(2);
  // Only the offered skin's insect stands on the stage the card's view draws, and it touches nothing.
  for (std::size_t i = 0; i < preview->Insects.size(); ++i) {
    sr::GameObject* insect = preview->Insects[i].Get();
    ASSERT_NE(insect, nullptr);
    EXPECT_EQ(insect->activeInHierarchy(), i == 7) << i;
    for (const auto* c : insect->GetComponentsInChildren<sr::Collider>(true)) EXPECT_FALSE(c->enabled()) << i;
  }
  // The card shows what the take button grants: the next skin, 8.
  EXPECT_EQ(preview->Insects[7]->prefabName(), content::PlayerInsectTemplate(8 + game::Levels_Ref::LeaderRowOffset));
  const auto* view = rt.Find(names::SkinPreview)->GetComponent<sr::ModelView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->stage.Get(), nullptr);
  EXPECT_TRUE(holder->IsChildOf(*view->stage));
  EXPECT_LT(view->stage->position().y, -100.0f) << "far from the level";
  for (const auto* t : tweens) EXPECT_EQ(t->IsPlaying(), t->id == "Scale") << t->id << " while walking";
  EXPECT_EQ(log.ErrorCount(), 0);
}

// The card reads as one clean object: a solid disc behind the insect (nothing of the level shows
// through between its legs) and no lighter square of the card inside the round glow.
TEST_F(GameCanvasTest, TheNewSkinCardIsOneSolidDiscWithNoSquareInIt) {
  content::RegisterPlayerInsectTemplates(rt);
  Load();
  Click(names::Play);
  Ask(GameState::NewSkin);
  ASSERT_TRUE(WaitFor(names::TakeSkin));
  if (sr::GameObject* confetti = rt.Find(names::PanelConfetti)) confetti->SetActive(false);  // falls anywhere
  sr::WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  sr::SdlWindow window(o);
  sr::gl::Renderer renderer(window.desktopGl());
  for (int i = 0; i < 10; ++i) {
    rt.Step(kFrame);
    renderer.Render(rt, window.drawableSize(), kFrame);
  }
  const sr::gl::CapturedImage img = sr::gl::CaptureFramebuffer(window.drawableSize());
  const float scale = static_cast<float>(img.height) / 1920.0f;
  const glm::vec2 centre(0.5f * static_cast<float>(img.width), (1.0f - 0.53f) * static_cast<float>(img.height));
  auto px = [&](glm::vec2 offsetCanvas) {
    const glm::vec2 p = centre + offsetCanvas * scale;
    return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  // A ring inside the disc, clear of the insect: every pixel is the disc's own colour.
  const std::uint8_t* ref = px({0.0f, 335.0f});
  for (int a = 0; a < 360; a += 10) {
    const float r = glm::radians(static_cast<float>(a));
    const std::uint8_t* p = px(335.0f * glm::vec2(std::cos(r), std::sin(r)));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], ref[c], 4) << "angle " << a << " channel " << c;
  }
  EXPECT_GT(ref[0] + ref[1] + ref[2], 3 * 200) << "a light disc";
  // Just inside and just outside the card's corner (both beyond the glow): no edge between them.
  for (glm::vec2 corner : {glm::vec2(1, 1), glm::vec2(-1, 1), glm::vec2(1, -1), glm::vec2(-1, -1)}) {
    const std::uint8_t* in = px(corner * 312.0f);
    const std::uint8_t* out = px(corner * 332.0f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(in[c], out[c], 4) << "corner " << corner.x << "," << corner.y;
  }
}

TEST_F(GameCanvasTest, TheBonusNoticeCoversPlayUntilContinue) {
  store.SetInt(PP::CurrentLevelNumber_Key, 3);
  Load();
  EXPECT_EQ(TextOf(names::LevelText), "LVL : BONUS");
  ASSERT_TRUE(Shown(names::PanelBonusLevel));
  Click(names::Play);  // the notice's dimmer lies over Play
  EXPECT_EQ(controller().gameState, GameState::Home);
  Click(names::Continue);  // still locked
  EXPECT_TRUE(Shown(names::PanelBonusLevel));
  Steps(30);
  Click(names::Continue);
  EXPECT_FALSE(Shown(names::PanelBonusLevel));
  Click(names::Play);
  EXPECT_EQ(controller().gameState, GameState::MissionStart);
}

TEST_F(GameCanvasTest, ButtonsAreBigAndOnScreenOnAPhone) {
  Load();
  auto& ui = *game::Reference_Manager::instance->UI_Manager;
  for (const auto* panel : {&ui.Panel_Home, &ui.Panel_MissionPassed, &ui.Panel_MissionFail, &ui.Panel_NewSKin,
                            &ui.Panel_BonusLevel})
    (*panel)->SetActive(true);
  ui.NoThanks_Button->gameObject().SetActive(true);
  for (glm::ivec2 screen : {glm::ivec2(1080, 1920), glm::ivec2(720, 1600), glm::ivec2(1080, 2400)}) {
    rt.Find(names::Settings)->transform().children()[0]->gameObject().SetActive(true);
    for (const char* name : {names::Play, names::Claim, names::NoThanks, names::Retry, names::TakeSkin, names::Continue,
                             names::UpgradeButtons[0], names::UpgradeButtons[1], names::UpgradeButtons[2],
                             names::SettingsGear, names::SettingsClose, names::SettingSwitches[0],
                             names::SettingSwitches[1], names::SettingSwitches[2]}) {
      SCOPED_TRACE(std::string(name) + " on " + std::to_string(screen.x) + "x" + std::to_string(screen.y));
      sr::GameObject* go = rt.Find(name);
      ASSERT_NE(go, nullptr);
      ASSERT_NE(go->GetComponent<sr::Button>(), nullptr);
      const sr::Rect r = go->GetComponent<sr::RectTransform>()->ComputeScreenRect(screen);
      EXPECT_GE(r.min.x, 0.0f);
      EXPECT_GE(r.min.y, 0.0f);
      EXPECT_LE(r.max().x, static_cast<float>(screen.x));
      EXPECT_LE(r.max().y, static_cast<float>(screen.y));
      // At least about 9 mm tall on a 400 dpi phone.
      EXPECT_GE(r.size.y, 0.045f * static_cast<float>(screen.y));
    }
  }
}

// The shop as a player meets it: a card is bought by tapping it, a card the wallet cannot cover is
// dimmed under its ad overlay (which does nothing without ads), a maxed card takes no taps at all.
TEST_F(GameCanvasTest, TheShopCardsBuyDimAndCapAsTheWalletAndLevelsSay) {
  sr::LogCapture log;
  store.SetInt(PP::PlayerCash_Key, 400);
  store.SetInt(PP::CurrentPowerLevel_Key, 2);
  Load();
  EXPECT_EQ(TextOf(names::UpgradePriceTexts[0]), "450");
  EXPECT_TRUE(Shown(names::UpgradeAdButtons[0]));
  EXPECT_FALSE(Shown(names::UpgradeAdButtons[1]));
  EXPECT_EQ(TextOf(names::UpgradeLevelTexts[0]), "LV.3");

  Click(names::UpgradeButtons[0]);  // under the overlay
  EXPECT_EQ(PP::PlayerCash(), 400);
  Click(names::UpgradeButtons[1]);
  EXPECT_EQ(PP::CurrentFirerateLevel(), 1);
  EXPECT_EQ(PP::PlayerCash(), 250);
  EXPECT_EQ(TextOf(names::UpgradeLevelTexts[1]), "LV.2");
  EXPECT_EQ(controller().gameState, GameState::Home) << "the shop does not start the level";

  store.SetInt(PP::CurrentPowerLevel_Key, 3);
  store.SetInt(PP::PlayerCash_Key, 5000);
  rt.LoadScene(1);
  Steps(2);
  ASSERT_TRUE(Shown(names::UpgradeCovers[0]));
  Steps(30);
  Click(names::UpgradeButtons[0]);
  EXPECT_EQ(PP::CurrentPowerLevel(), 3);
  EXPECT_EQ(PP::PlayerCash(), 5000);
  EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(GameCanvasTest, TheGearOpensTheSettingsOverTheHomeScreenAndTheCrossClosesThem) {
  Load();
  EXPECT_EQ(PP::PlayerMusicState(), 1) << "first-run values are stored as the scene is created";
  EXPECT_FALSE(Shown(names::PanelSettings));
  Click(names::SettingsGear);
  ASSERT_TRUE(Shown(names::PanelSettings));
  EXPECT_TRUE(Shown("Handle_On"));
  Click(names::Play);  // behind the panel's dimmer
  EXPECT_EQ(controller().gameState, GameState::Home);
  Click(names::SettingSwitches[2]);
  EXPECT_EQ(PP::PlayerVibrationState(), 2);
  Click(names::SettingsClose);
  EXPECT_FALSE(Shown(names::PanelSettings));
  Click(names::Play);
  EXPECT_EQ(controller().gameState, GameState::MissionStart);
  EXPECT_FALSE(Shown(names::SettingsGear)) << "the gear belongs to the home screen";
}

// The reward coins as built: they land one after another with the wallet counting up, and the last
// lands well inside the second before the next scene takes over, on a plain and on a tall phone.
TEST_F(GameCanvasTest, RewardCoinsLandBeforeTheReloadWithTheWalletCountingUp) {
  for (glm::ivec2 screen : {glm::ivec2(1080, 1920), glm::ivec2(1080, 2400)}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    rt.GetOrAddSystem<sr::Input>().SetScreenSize(screen.x, screen.y);
    store.SetInt(PP::PlayerCash_Key, 100);
    Load();
    EXPECT_EQ(TextOf(names::CashText), "100");
    store.SetInt(PP::PlayerCash_Key, 400);  // the reward is paid as the flight starts
    game::Reference_Manager::instance->UI_Manager->ImageMover->SetActive(true);
    std::vector<std::string> shown;
    float seconds = 0.0f;
    for (; seconds < 2.0f && rt.Find("Reward_Coin") != nullptr; seconds += kFrame) {
      rt.Step(kFrame);
      if (shown.empty() || shown.back() != TextOf(names::CashText)) shown.push_back(TextOf(names::CashText));
    }
    EXPECT_LT(seconds, 0.9f);
    Steps(30);  // the last count settles
    EXPECT_EQ(TextOf(names::CashText), "400");
    EXPECT_GE(shown.size(), 5u) << "the wallet counts up coin by coin";
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(std::stoi(shown[i]), std::stoi(shown[i - 1]));
  }
}

// The bot shops as a thrifty player: the cheapest card it can afford, again and again, then Play.
TEST_F(GameCanvasTest, TheBotBuysTheCheapestAffordableCardsThenPlays) {
  store.SetInt(PP::PlayerCash_Key, 400);
  store.SetInt(PP::CurrentPowerLevel_Key, 1);  // 300 for power, 150 for the others
  Load();
  content::AutoplayBot bot(rt, 3);
  for (int f = 0; f < 60 * 5 && controller().gameState == GameState::Home; ++f) {
    bot.Tick();
    rt.Step(kFrame);
  }
  EXPECT_EQ(controller().gameState, GameState::MissionStart);
  EXPECT_EQ(PP::CurrentFirerateLevel(), 1);
  EXPECT_EQ(PP::CurrentRangeLevel(), 1);
  EXPECT_EQ(PP::CurrentPowerLevel(), 1) << "300 was more than the 100 left";
  EXPECT_EQ(PP::PlayerCash(), 100);
}

TEST_F(GameCanvasTest, DuringTheRunTouchesSteerInsteadOfHittingTheUi) {
  Load();
  Click(names::Play);
  auto& input = *rt.GetSystem<sr::Input>();
  const sr::Rect cash = rt.Find(names::CashText)->GetComponent<sr::RectTransform>()->ComputeScreenRect({1080, 1920});
  int finger = 1;
  for (glm::vec2 p : {glm::vec2(540, 960), glm::vec2(540, 400), glm::vec2(100, 1700), cash.center()}) {
    input.FeedTouchDown(finger, p);
    Steps(1);
    EXPECT_FALSE(input.IsTouchOverUI(finger)) << p.x << "," << p.y;
    input.FeedTouchUp(finger, p);
    Steps(2);
    ++finger;
  }
}

TEST(SplashCanvasTest, TheBarFillsThenTheGameSceneComesIn) {
  sr::MemoryKeyValueStore store;
  PP::SetStore(&store);
  {
    sr::Runtime rt(5);
    content::SplashCanvas splash;
    rt.RegisterScene(0, "Splash", [&](sr::Runtime& r) { splash = content::BuildSplashCanvas(r); });
    rt.RegisterScene(1, "Game", [](sr::Runtime& r) { r.CreateGameObject("Game_Root"); });
    rt.LoadScene(0);
    rt.Step(1.0f / 60.0f);
    ASSERT_NE(rt.Find(names::LoadingSlider), nullptr);
    float lastFill = -1.0f;
    int frames = 0;
    while (rt.activeSceneBuildIndex() == 0 && frames < 200) {
      rt.Step(1.0f / 60.0f);
      ++frames;
      if (rt.activeSceneBuildIndex() != 0) break;
      const float fill = splash.loadingSlider->fillRect->anchorMax.x;
      EXPECT_GE(fill, lastFill);
      EXPECT_FLOAT_EQ(fill, splash.loadingSlider->normalizedValue());
      lastFill = fill;
    }
    EXPECT_NEAR(frames, 90, 2) << "about a second and a half";
    EXPECT_NE(rt.Find("Game_Root"), nullptr);
    EXPECT_EQ(store.GetInt("Vibration"), 1);
  }
  PP::SetStore(nullptr);
}

}  // namespace
