// The cash spawns, the reward flight, the skin preview and the splash loader, each in a small scene
// of its own.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/core/pp.h"
#include "game/core/splashscreen_manager.h"
#include "game/services/mediation_manager.h"
#include "game/ui/cash_manager.h"
#include "game/ui/image_mover.h"
#include "game/ui/new_panel.h"
#include "engine/anim/animator.h"
#include "engine/tween/tween_animation.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Gives each test an empty store, attached to PP before the test body runs, and a runtime that
// moves only when Steps is called. The runtime is declared after the store, so it is destroyed
// first and the store outlives the scene.
class SmallScene : public ::testing::Test {
 protected:
  sr::MemoryKeyValueStore store;
  sr::Runtime rt{3};
  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Step(kFrame);
  }
};

// ---------------------------------------------------------------- cash spawns

TEST_F(SmallScene, DroppedCashLandsFiveBehindTheBulletAtTheRootWithItsRotation) {
  // Templates are registered by name, and Cash_Manager's fields hold those same names as strings.
  // A name with no registration is the case of the next test.
  rt.RegisterPrefab("Cash_Drop", [](sr::Runtime& r) -> sr::GameObject& { return r.CreateGameObject("Cash_Drop"); });
  rt.RegisterPrefab("Cash_Burst", [](sr::Runtime& r) -> sr::GameObject& { return r.CreateGameObject("Cash_Burst"); });
  auto& cash = rt.CreateGameObject("Cash").AddComponent<game::Cash_Manager>();
  cash.Cash_Prefab = "Cash_Drop";
  cash.Cash_ParticleSystem = "Cash_Burst";
  auto& parent = rt.CreateGameObject("Squad");
  // The parent is moved, turned and scaled on purpose: with an identity parent, local and world
  // values would be equal and mixing them up would go unnoticed.
  parent.transform().SetLocalPosition({10, 0, 3});
  parent.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  parent.transform().SetLocalScale(glm::vec3(2.0f));
  auto& bullet = rt.CreateGameObject("Bullet", &parent.transform());
  // This sets the world position, so the bullet stands at (2, 1, 40) whatever its parent does. Its
  // local rotation is untouched, which leaves it turned 90 degrees about y in the world.
  bullet.transform().SetPosition({2, 1, 40});
  Steps(1);

  sr::GameObject* drop = cash.SpawnCash_Prefab(bullet.transform());
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->transform().parent(), nullptr);
  const glm::vec3 p = drop->transform().position();
  EXPECT_NEAR(p.x, 2.0f, 1e-4f);
  EXPECT_NEAR(p.y, 1.0f, 1e-4f);
  // The five units are taken along the world z axis, 40 - 5 = 35. Along the turned bullet's own
  // forward axis the shift would appear in x instead, and x must stay 2.
  EXPECT_NEAR(p.z, 35.0f, 1e-4f);
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(drop->transform().rotation(), bullet.transform().rotation())), 1.0f, 1e-5f);

  sr::GameObject* burst = cash.GenerateCashParticleSystem(bullet.transform());
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->transform().parent(), nullptr);
  // Unlike the dropped cash, the burst sits exactly on the bullet, with no offset.
  EXPECT_NEAR(glm::distance(burst->transform().position(), glm::vec3(2, 1, 40)), 0.0f, 1e-4f);
}

TEST_F(SmallScene, AMissingCashTemplateSpawnsNothingAndSaysWhichOnce) {
  sr::LogCapture log;
  auto& cash = rt.CreateGameObject("Cash").AddComponent<game::Cash_Manager>();
  cash.Cash_Prefab = "Nowhere";
  auto& spot = rt.CreateGameObject("Spot");
  // Counted after both test objects exist, so any later difference would be a spawned object.
  const std::size_t before = rt.objectCount();
  EXPECT_EQ(cash.SpawnCash_Prefab(spot.transform()), nullptr);
  EXPECT_EQ(cash.SpawnCash_Prefab(spot.transform()), nullptr) << "asked again, it says nothing more";
  EXPECT_EQ(cash.GenerateCashParticleSystem(spot.transform()), nullptr) << "an unset template is simply skipped";
  EXPECT_EQ(rt.objectCount(), before);
  // One line for three calls: the repeated request and the unset particle template add none.
  EXPECT_EQ(log.ErrorCount(), 1);
  EXPECT_TRUE(log.Contains("Cash_Manager: template Nowhere is not registered; no dropped cash"));
}

// ---------------------------------------------------------------- reward flight

class FlightTest : public SmallScene {
 protected:
  // These point at objects that live in the runtime. They are set by Build, so a test must call it
  // before using them or the helpers below.
  sr::GameObject* canvas = nullptr;
  sr::RectTransform* target = nullptr;
  game::ImageMover* mover = nullptr;
  sr::Text* cashText = nullptr;

  static constexpr glm::ivec2 kScreen{1080, 1920};
  // A canvas with the target centred on canvas point `to` and a coin centred on each start point,
  // the coins under a half-scaled parent (the flight still works in canvas units).
  void Build(glm::vec2 to, const std::vector<glm::vec2>& from, float speed) {
    canvas = &rt.CreateGameObject("Canvas");
    canvas->AddComponent<sr::Canvas>();
    auto place = [&](const std::string& name, sr::Transform* parent, glm::vec2 at) -> sr::RectTransform& {
      auto& go = rt.CreateGameObject(name, parent);
      auto& r = go.AddComponent<sr::RectTransform>();
      // Both anchors sit in the parent's (0, 0) corner, so anchoredPosition counts from that
      // corner and equals the canvas point for a direct child of the canvas.
      r.anchorMin = r.anchorMax = glm::vec2(0.0f);
      r.anchoredPosition = at;
      r.sizeDelta = {60, 60};
      return r;
    };
    target = &place("Cash_Icon", &canvas->transform(), to);
    auto& text = rt.CreateGameObject("Cash_Text", &canvas->transform());
    text.AddComponent<sr::RectTransform>();
    cashText = &text.AddComponent<sr::Text>();
    auto& cash = canvas->AddComponent<game::Cash_Manager>();
    cash.Cash_Text = cashText;
    auto& flight = rt.CreateGameObject("Reward_Images", &canvas->transform());
    flight.AddComponent<sr::RectTransform>().StretchToParent();
    flight.transform().SetLocalScale(glm::vec3(0.5f));
    mover = &flight.AddComponent<game::ImageMover>();
    mover->targetTransform = target;
    mover->moveSpeed = speed;
    for (glm::vec2 f : from) {
      // The coin is created at zero and then placed by world position, because under the
      // half-scaled parent an anchored position would not equal the canvas point.
      auto& coin = place("Coin", &flight.transform(), {0, 0});
      game::ImageMover::SetWorldPosition(coin, {f, 0.0f}, kScreen);
      // Reads the position back to prove that setting and getting agree through the scaled parent.
      // The distances in the tests rely on it.
      EXPECT_LT(glm::distance(game::ImageMover::WorldPosition(coin, kScreen), glm::vec3(f, 0.0f)), 1e-3f);
      mover->imagesToMove.push_back(&coin);
    }
    // The flight stays off during the first step, so the text settles on the old 300 before any
    // coin moves.
    flight.SetActive(false);
    store.SetInt(game::PP::PlayerCash_Key, 300);
    Steps(1);
    EXPECT_EQ(cashText->text, "300");
    // The stored cash is now ahead of the text. The text keeps showing 300 until the flight
    // updates it, which is how the tests tell that a coin has landed.
    store.SetInt(game::PP::PlayerCash_Key, 450);  // the reward is paid before the flight starts
    flight.SetActive(true);
  }
  int Coins() {
    int n = 0;
    // Objects queued for destruction can still be in the list, so they are left out. The
    // comparison gives 0 or 1, which is added to the count.
    for (const auto& o : rt.objects()) n += o->name == "Coin" && !o->destroyQueued();
    return n;
  }
  // The entry is used without a check, so call this only while coin i still exists.
  glm::vec3 At(std::size_t i) { return game::ImageMover::WorldPosition(*mover->imagesToMove[i], {1080, 1920}); }
};

TEST_F(FlightTest, CoinsTakeDistanceOverSpeedAndVanishTheFrameAfterArriving) {
  // Journey 600 at 2000 units per second: on target after 0.3 s, gone on the next frame.
  Build({700, 900}, {{100, 900}}, 2000.0f);
  // Seventeen frames are about 0.283 s, or 567 of the 600 units, so the coin is near x = 667 and
  // still short of 700.
  Steps(17);
  EXPECT_EQ(Coins(), 1);
  EXPECT_EQ(cashText->text, "300");
  EXPECT_LT(At(0).x, 700.0f - 1.0f);
  Steps(3);  // frames 18..20: reach 1 then notice the arrival
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(cashText->text, "450");
}

TEST_F(FlightTest, AFirstCoinAlreadyOnTheTargetEndsInTheFirstStep) {
  // The second coin is still about 424 units away, yet it vanishes too: the first coin in the list
  // decides when the whole flight ends.
  Build({400, 400}, {{400, 400}, {100, 100}}, 2000.0f);
  Steps(1);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(cashText->text, "450");
}

TEST_F(FlightTest, CoinsAtDifferentDistancesArriveTogether) {
  // The distances are about 1523, 141 and 707 units. The first coin sets the duration, 1523 / 1500
  // or about 1.02 s, and the other two are slowed to take just as long.
  Build({800, 1600}, {{200, 200}, {700, 1500}, {100, 1700}}, 1500.0f);
  int framesToFirst = -1;
  // The limit of 199 frames, over three times the expected 61, ends the loop even if no coin ever
  // arrives.
  for (int f = 1; f < 200 && framesToFirst < 0; ++f) {
    Steps(1);
    // Must come before At, which needs the coins to be there.
    if (Coins() == 0) break;
    const float d0 = glm::distance(At(0), glm::vec3(800, 1600, 0));
    if (d0 < 0.01f) {
      framesToFirst = f;
      // In the very frame the first coin is on target, the other two must be within 0.01 units of
      // it.
      for (std::size_t i = 1; i < 3; ++i) EXPECT_LT(glm::distance(At(i), At(0)), 0.01f) << i;
    } else {
      EXPECT_GT(glm::distance(At(1), At(0)), 0.01f) << "the near coin does not get there first";
    }
  }
  // Still -1 if the coins vanished without ever being seen on the target, so this also proves that
  // the arrival lasts a visible frame.
  EXPECT_GT(framesToFirst, 0);
  Steps(1);
  EXPECT_EQ(Coins(), 0);
}

// The game's flight: coins leave one after another (the last of the list first) and bow along a
// curve; each landing hides its coin and counts the wallet up a step; the first coin lands last, at
// the plain flight's time, and then the text shows the wallet exactly.
TEST_F(FlightTest, StaggeredCoinsLandOneAfterAnotherAndTheWalletCountsUp) {
  Build({700, 900}, {{100, 900}, {100, 900}, {100, 900}}, 2000.0f);  // 600 units: 0.3 s in all
  mover->stagger = 0.25f;
  mover->arcHeight = 100.0f;
  std::vector<int> visibleByFrame;
  std::vector<std::string> texts;
  bool bowed = false;
  // Coins is tested before each step, so the frame in which the last coin goes is still recorded,
  // as 0 visible.
  for (int f = 0; f < 30 && Coins() > 0; ++f) {
    Steps(1);
    int visible = 0;
    for (const auto& img : mover->imagesToMove)
      if (img && img->gameObject().activeSelf() && !img->gameObject().destroyQueued()) ++visible;
    visibleByFrame.push_back(visible);
    // Only changes are kept, so the comparison below checks the sequence of amounts and not how
    // many frames each one stayed.
    if (texts.empty() || texts.back() != cashText->text) texts.push_back(cashText->text);
    // Start and target both have y = 900, so any difference in y is the bow. The threshold is half
    // of arcHeight. At(0) can be read while any coin is left, because the first coin lands last.
    if (Coins() > 0 && std::abs(At(0).y - 900.0f) > 50.0f) bowed = true;
  }
  EXPECT_TRUE(bowed) << "the path is a curve, not the straight line";
  EXPECT_EQ(Coins(), 0);
  // 300 -> a third of the reward per landed coin -> exactly the wallet when the first coin lands.
  EXPECT_EQ(texts, (std::vector<std::string>{"300", "350", "400", "450"}));
  // Coins vanish one at a time: 3, then 2, then 1, then none, and the last goes at about 0.3 s.
  std::vector<int> distinct;
  // Runs of equal counts collapse into one entry, so a frame in which two coins vanished together
  // would leave a gap in 3, 2, 1, 0.
  for (int v : visibleByFrame)
    if (distinct.empty() || distinct.back() != v) distinct.push_back(v);
  EXPECT_EQ(distinct, (std::vector<int>{3, 2, 1, 0}));
  // The flight of 0.3 s is 18 frames, and noticing the arrival takes a little longer, so 18 to 22
  // frames are accepted.
  EXPECT_NEAR(static_cast<float>(visibleByFrame.size()), 20.0f, 2.0f);
}


// ---------------------------------------------------------------- splash

struct BannerAds : game::MediationManager {
  // Counts the banner requests; the other kinds of advertisement do nothing here.
  int banners = 0;
  // Takes the place of the manager through the shared instance pointer. OnDestroy clears it only
  // if it still points here, so a manager that registered later is not removed.
  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void ShowBannerAd() override { ++banners; }
  void ShowInteresAd() override {}
  bool IsRewardedAdReady() const override { return false; }
  void ShowRewardedAd(std::function<void()>) override {}
};

class SplashTest : public SmallScene {
 protected:
  // Copied into the manager when the scene is built, so a test that changes it must do so before
  // LoadSplash.
  float reloadTime = 1.5f;
  // Collects each change of the bar in order. It is not cleared between loads.
  std::vector<float> barValues;

  void LoadSplash() {
    // The builder runs on every load of scene 0, so a reload gets a new canvas, slider and
    // manager.
    rt.RegisterScene(0, "Splash", [this](sr::Runtime& r) {
      auto& canvas = r.CreateGameObject("Splash_Canvas");
      canvas.AddComponent<sr::Canvas>();
      auto& bar = r.CreateGameObject("Loading_Slider", &canvas.transform());
      bar.AddComponent<sr::RectTransform>();
      auto& fill = r.CreateGameObject("Fill", &bar.transform());
      auto& fillRect = fill.AddComponent<sr::RectTransform>();
      auto& slider = bar.AddComponent<sr::Slider>();
      slider.fillRect = &fillRect;
      slider.interactable = false;
      // Set before the listener is attached, so 0.4 is not recorded. The first recorded value is
      // therefore the splash's own reset to 0.
      slider.SetValue(0.4f);  // whatever the scene was saved with
      slider.onValueChanged.AddUnowned([this](float v) { barValues.push_back(v); });
      auto& m = canvas.AddComponent<game::SplashScreen_Manager>();
      m.SceneReloadTime = reloadTime;
      m.SceneToReload = 1;
      m.LoadingSlider = &slider;
    });
    rt.RegisterScene(1, "Game", [](sr::Runtime& r) { r.CreateGameObject("Game_Root"); });
    rt.LoadScene(0);
    // This step only brings the scene in; the splash's Start runs in the next one. That is why a
    // test can still see scene 0 active here, even with a bar time of 0.
    Steps(1);
    ASSERT_EQ(rt.activeSceneBuildIndex(), 0);
  }
};

TEST_F(SplashTest, FirstStartWritesTheSettingsOnLaterStartsTheyKeepTheirValues) {
  auto& ads = rt.CreateGameObject("Ads");
  // The stub is created before the splash loads and has to survive that load, or no banner would
  // be counted.
  rt.DontDestroyOnLoad(ads);
  auto& banner = ads.AddComponent<BannerAds>();
  LoadSplash();
  Steps(1);
  EXPECT_EQ(banner.banners, 1);
  EXPECT_EQ(store.GetInt("Music"), 1);
  EXPECT_EQ(store.GetInt("Sound"), 1);
  EXPECT_EQ(store.GetInt("Vibration"), 1);
  EXPECT_EQ(store.flushCount(), 1);

  // Three different values, none of them the first-run 1, so both an overwrite and a mix-up
  // between the keys would show.
  store.SetInt("Music", 2);
  store.SetInt("Sound", 3);
  store.SetInt("Vibration", 4);
  rt.LoadScene(0);
  // One step for the load and one for the new splash's Start.
  Steps(2);
  EXPECT_EQ(store.GetInt("Music"), 2);
  EXPECT_EQ(store.GetInt("Sound"), 3);
  EXPECT_EQ(store.GetInt("Vibration"), 4);
  EXPECT_EQ(store.flushCount(), 2) << "flushed on every start";
}

class SplashHoldTest : public SplashTest, public ::testing::WithParamInterface<float> {};
// At time scale 0 the scaled clock stands still, so the bar can fill in that run only if it
// follows real time.
INSTANTIATE_TEST_SUITE_P(TimeScale, SplashHoldTest, ::testing::Values(1.0f, 0.0f));

TEST_P(SplashHoldTest, TheGameSceneWaitsForTheFullBarOnTheRealClock) {
  rt.time().timeScale = GetParam();
  LoadSplash();
  const double start = rt.time().unscaledTime;
  int switchedAtFrame = -1;
  // At most 120 frames, or 2 s, against the 1.5 s needed, so a bar that never fills fails below
  // instead of hanging.
  for (int f = 1; f <= 120 && switchedAtFrame < 0; ++f) {
    Steps(1);
    if (rt.activeSceneBuildIndex() == 1) switchedAtFrame = f;
  }
  ASSERT_GT(switchedAtFrame, 0);
  // The switch can only fall on a frame boundary, so two frames plus a rounding margin are
  // allowed.
  EXPECT_NEAR(rt.time().unscaledTime - start, reloadTime, 2 * kFrame + 1e-4f);
  // 1.5 s is about 90 frames. At least 80 recorded changes mean that the bar moved nearly every
  // frame and did not jump.
  ASSERT_GE(barValues.size(), 80u);
  EXPECT_EQ(barValues.front(), 0.0f) << "the bar starts empty";
  EXPECT_EQ(barValues.back(), 1.0f) << "and is full before the game comes in";
  for (std::size_t i = 1; i < barValues.size(); ++i) EXPECT_GT(barValues[i], barValues[i - 1]);
  // Out-quadratic: half the time shows three quarters of the bar.
  const float mid = barValues[barValues.size() / 2];
  // 1 - (1 - 0.5)² = 0.75. The band of 0.1 either way allows for the middle entry not falling
  // exactly at half time.
  EXPECT_GT(mid, 0.65f);
  EXPECT_LT(mid, 0.85f);
  EXPECT_NE(rt.Find("Game_Root"), nullptr);
}

TEST_F(SplashTest, WithNoBarTimeTheBarIsFullAtOnceAndTheGameComesInTheSameFrame) {
  reloadTime = 0.0f;
  LoadSplash();
  Steps(1);  // the splash's Start: bar full, activation allowed, switch at the end of this frame
  // Exactly two changes: the reset to empty and the jump to full, with nothing in between.
  EXPECT_EQ(barValues, (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(rt.activeSceneBuildIndex(), 1);
  EXPECT_EQ(store.GetInt("Music"), 1);
}


// ---------------------------------------------------------------- skin preview


class NewPanelTest : public SmallScene {
 protected:
  game::NewPanel* panel = nullptr;
  sr::TweenAnimation* scale = nullptr;
  sr::TweenAnimation* rotate = nullptr;
  std::vector<sr::GameObject*> models;

  void Build(int skin) {
    // The skin is stored before the screen is shown, because the panel picks its model from it.
    store.SetInt(game::PP::CurrentSpider_Key, skin);
    auto& holder = rt.CreateGameObject("Model_Character");
    scale = &holder.AddComponent<sr::TweenAnimation>();
    scale->id = "Scale";
    scale->preset = sr::TweenPreset::Pulse;
    // Neither tween starts by itself, so whichever one is playing later was started by the panel.
    scale->autoplay = false;
    rotate = &holder.AddComponent<sr::TweenAnimation>();
    rotate->id = "Rotate";
    rotate->preset = sr::TweenPreset::Spin;
    rotate->value = {0, 1, 0};
    rotate->duration = 2.0f;
    rotate->autoplay = false;
    auto& screen = rt.CreateGameObject("Panel_NewSKin");
    // Hidden before the panel is added, so the panel is not shown until its holder and the list of
    // models are filled in.
    screen.SetActive(false);
    panel = &screen.AddComponent<game::NewPanel>();
    panel->Model_Character = &holder.transform();
    for (int i = 0; i < 6; ++i) {
      auto& m = rt.CreateGameObject("Insect_" + std::to_string(i), &holder.transform());
      auto& body = rt.CreateGameObject("Body", &m.transform());
      body.AddComponent<sr::Animator>();
      // Odd models get an inactive body. Skin 3 is one of them, so the walking test depends on the
      // animator being found in an inactive child.
      body.SetActive(i % 2 == 0);  // found among inactive children too
      panel->Insects.push_back(&m);
      models.push_back(&m);
    }
    Steps(1);
    screen.SetActive(true);  // the screen shows
    Steps(1);
  }
  // The argument true includes inactive children. Without it the odd models would give no animator
  // to dereference.
  sr::Animator& AnimatorOf(int i) { return *models[i]->GetComponentInChildren<sr::Animator>(true); }
};

TEST_F(NewPanelTest, ShowsTheCurrentSkinWalkingThenIdlingAfterThreeSeconds) {
  Build(3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(models[i]->activeSelf(), i == 3) << i;
  EXPECT_EQ(AnimatorOf(3).triggers().back(), "Walk");
  EXPECT_TRUE(scale->IsPlaying());
  EXPECT_FALSE(rotate->IsPlaying());
  rt.time().timeScale = 0.0f;  // the switch runs on the real clock
  // 170 frames are about 2.83 s and the 12 after them make 3.03 s, so the two checks stand on
  // either side of the three seconds.
  Steps(170);
  EXPECT_EQ(AnimatorOf(3).triggers().back(), "Walk");
  Steps(12);
  EXPECT_EQ(AnimatorOf(3).triggers().back(), "Idle");
  EXPECT_FALSE(scale->IsPlaying());
  EXPECT_TRUE(rotate->IsPlaying());
}

TEST_F(NewPanelTest, ASkinPastTheListIsClampedWithOneErrorLine) {
  // Starts capturing before Build, because the error is logged while the screen is being shown
  // there.
  sr::LogCapture log;
  Build(40);
  // Skin 40 is past the six models, so the last one, index 5, is shown.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(models[i]->activeSelf(), i == 5) << i;
  EXPECT_EQ(log.ErrorCount(), 1);
}

}  // namespace
