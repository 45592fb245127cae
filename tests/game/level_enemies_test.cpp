// Breakable blocks, enemy insects, the level's preparation and the pet, on a real scene with trigger
// physics and pooled bullets: labels with one decimal, the down threshold, what a kill leaves
// behind, who may touch what, and which enemy kinds a level draws.
#include <gtest/gtest.h>

#include <set>

#include "combat_fixture.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/haptics/haptics.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/text.h"
#include "game/combat/pet.h"
#include "game/combat/pet_controller.h"
#include "game/level/break_logic.h"
#include "game/level/grid_area_manager.h"
#include "game/level/health_text.h"
#include "game/level/level_human.h"
#include "game/level/level.h"
#include "game/level/level_insect.h"
#include "game/player/levels_ref.h"
#include "game/ui/cash_manager.h"

namespace {

using namespace gametest;
using game::GameState;

// Each name is both the key a prefab is registered under and the name of the object it builds, so
// CashDrops can find cash in the scene by comparing names.
constexpr const char* kCash = "TestCash";
constexpr const char* kBlood = "TestBlood";
constexpr const char* kLabel = "TestLabel";

class LevelEnemiesTest : public CombatScene {
 protected:
  // Raised by the handler that SetUp adds to OnMissionPass, so a pass reported twice shows up as
  // 2.
  int passes = 0;

  void SetUp() override {
    // Set ahead of the base SetUp so that the scene is built with this count. The pet tests rely
    // on it: without the pet a volley is one bullet.
    insects = 1;
    CombatScene::SetUp();
    rt.RegisterPrefab(kCash, [](sr::Runtime& r) -> sr::GameObject& { return r.CreateGameObject(kCash); });
    rt.RegisterPrefab(kBlood, [](sr::Runtime& r) -> sr::GameObject& {
      auto& go = r.CreateGameObject(kBlood);
      go.AddComponent<sr::ParticleEffect>().duration = 0.4f;
      return go;
    });
    rt.RegisterPrefab(kLabel, [](sr::Runtime& r) -> sr::GameObject& {
      auto& go = r.CreateGameObject(kLabel);
      // The text sits on a child of the label root, so a block has to search below its clone to
      // find it.
      r.CreateGameObject("Number", &go.transform()).AddComponent<sr::Text>();
      return go;
    });
    // The hook is copied before it is replaced. The new hook calls the copy; calling extra itself
    // would recurse without end. The copy also has to run first, because the two FindObjectOfType
    // results below are used without a null check.
    auto combat = extra;
    extra = [this, combat](sr::Runtime& r) {
      combat(r);
      auto& cash = r.CreateGameObject("Cash_Manager").AddComponent<game::Cash_Manager>();
      cash.Cash_Prefab = kCash;
      auto* pm = r.FindObjectOfType<game::Particle_Manager>();
      pm->bloodParticleSystem = kBlood;
      auto* sound = r.FindObjectOfType<game::Sound_Manager>();
      sound->Hurt = game_test::TestClip("Hurt");
      sound->NegativeGate = game_test::TestClip("NegativeGate");
      sound->Wall_Smash = game_test::TestClip("Wall_Smash");
    };
    // 1 turns vibration on and 2 turns it off, as NoPulseWhenVibrationIsOff shows.
    store.SetInt("Vibration", 1);
    Load();
    // Added only after Load, since the controller belongs to the loaded scene.
    controller().OnMissionPass.AddUnowned([this] { ++passes; });
  }

  sr::Haptics& haptics() { return rt.GetOrAddSystem<sr::Haptics>(); }
  // Dropped cash on the road (the pool's idle drops are switched off and do not count).
  int CashDrops(bool idleToo = false) const {
    int n = 0;
    // An idle drop is recognised by its inactive object. With idleToo the count covers every cash
    // object, which lets a test tell a reused drop from a new clone.
    for (const auto& go : rt.objects())
      if (go->name == kCash && (idleToo || go->activeSelf())) ++n;
    return n;
  }

  // A merge grid off the road with its side, four stay places and seven cells, woken (not started).
  game::Grid_Area_Manager& MakeGrid() {
    // Waking is held back until EndBatch, so the grid finds its side, stay places and cells
    // already filled in. The other builders here use the batch for the same reason.
    rt.BeginBatch();
    auto& gridGo = rt.CreateGameObject("Grid");
    gridGo.transform().SetLocalPosition({8.0f, 0.0f, -20.0f});
    auto& grid = gridGo.AddComponent<game::Grid_Area_Manager>();
    grid.Side = &rt.CreateGameObject("Side", &gridGo.transform()).transform();
    for (int i = 0; i < 4; ++i)
      grid.InsectStayLocations.emplace_back(&rt.CreateGameObject("Stay", &gridGo.transform()).transform());
    for (int i = 0; i < 7; ++i)
      grid.GridLocations.emplace_back(&rt.CreateGameObject("Cell", &gridGo.transform()).transform());
    rt.EndBatch();
    return grid;
  }

  // An enemy insect with its label and nets, standing at `at`, woken and started.
  game::Level_Insect& MakeInsect(float health, glm::vec3 at = {0.0f, 0.0f, -6.0f},
                                 const std::function<void(sr::GameObject&)>& addToInsect = {}) {
    rt.BeginBatch();
    auto& go = rt.CreateGameObject("Enemy");
    go.transform().SetLocalPosition(at);
    auto& box = go.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({1.2f, 1.2f, 1.2f});
    auto& label = rt.CreateGameObject("Label", &go.transform());
    auto& text = rt.CreateGameObject("Number", &label.transform()).AddComponent<sr::Text>();
    auto& insect = go.AddComponent<game::Level_Insect>();
    // Has to be set before the first frame, because the label takes its starting value from it: 10
    // shows as "10.0".
    insect.Health = health;
    insect.Text_Visual = &label;
    insect.Text_Health = &text;
    insect.NetBall_1 = &rt.CreateGameObject("Net1", &go.transform()).transform();
    insect.NetBall_2 = &rt.CreateGameObject("Net2", &go.transform()).transform();
    // Runs inside the batch, so anything a test hangs on the insect is there when the insect
    // wakes.
    if (addToInsect) addToInsect(go);
    rt.EndBatch();
    // One frame lets the insect start, which writes the label, hides both nets and makes its cash
    // drop ahead of time.
    rt.Step(kFrame);
    return insect;
  }

  // A block under a level that carries the label template, after the level's preparation (which
  // gives it 30); the test then sets the health it wants and asks the block to show it.
  game::BreakLogic& MakeBlock(float health, glm::vec3 at = {0.0f, 0.0f, -6.0f}) {
    rt.BeginBatch();
    auto& root = rt.CreateGameObject("Level");
    auto* level = &root.AddComponent<game::Level>();
    // The level clones this label for the block, so the block has no text of its own until the
    // level has prepared it.
    level->CanvasObject_ForWalls = kLabel;
    level->WallData.WallDataList = {{30}};
    auto& go = rt.CreateGameObject("Block", &root.transform());
    go.transform().SetLocalPosition(at);
    auto& box = go.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({2.0f, 2.0f, 1.0f});
    auto& block = go.AddComponent<game::BreakLogic>();
    block.Visual = &rt.CreateGameObject("Visual", &go.transform());
    rt.EndBatch();
    rt.Step(kFrame);
    // Confirms that the level's preparation has run. If it ran later, it would overwrite the
    // health assigned below.
    EXPECT_EQ(block.text()->text, "30.0");
    block.Health = health;
    // The block redraws its label only while it stands. With a health of 0 it breaks here at once
    // and the label keeps "30.0".
    block.CheckHealth();
    return block;
  }

  // `hits` bullets of `power`, one at a time, each flown into whatever stands at z = -6.
  void Shoot(int hits, float power, float x = 0.0f) {
    for (int i = 0; i < hits; ++i) {
      Launch({x, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 4.3f, power);
      // Twenty frames let the bullet reach its target and the hit take effect before the next
      // launch, so hits never overlap.
      Steps(20);
    }
  }

  // A squad-like runner (kinematic body, solid box) with the tag and, for "Player", whatever the
  // test adds, walked from z = 0 through z = -6 and back out.
  sr::GameObject& MakeRunner(const char* tag, float x = 0.0f) {
    rt.BeginBatch();
    auto& go = rt.CreateGameObject(std::string("Runner_") + tag);
    go.tag = tag;
    go.transform().SetLocalPosition({x, 0.0f, 0.0f});
    // The tests move the runner by writing its transform, so the body must not be driven by
    // forces.
    go.AddComponent<sr::Rigidbody>().isKinematic = true;
    go.AddComponent<sr::BoxCollider>().SetSize(glm::vec3(0.8f));
    rt.EndBatch();
    return go;
  }
  void WalkThrough(sr::GameObject& runner, float toZ = -10.0f) {
    while (runner.transform().localPosition.z > toZ) {
      // The step is small against the colliders. A block 1.0 deep and a runner 0.8 deep overlap
      // over 1.8 units of travel, about seven frames, so the contact cannot be jumped over.
      runner.transform().SetLocalPosition(runner.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
      rt.Step(kFrame);
    }
  }
};

TEST(HealthTextTest, OneDecimalKeepsTheSign) {
  EXPECT_EQ(game::FormatF1(10.0f), "10.0");
  EXPECT_EQ(game::FormatF1(7.5f), "7.5");
  EXPECT_EQ(game::FormatF1(12.54f), "12.5");
  EXPECT_EQ(game::FormatF1(-0.5f), "-0.5");
  EXPECT_EQ(game::FormatF1(0.0f), "0.0");
}

// The label is compared only for an insect that still stands, because a killed one is destroyed
// together with its text.
struct InsectHitCase {
  float health, power;
  int hits;
  const char* label;
  bool down;
};

class InsectHitTest : public LevelEnemiesTest, public ::testing::WithParamInterface<InsectHitCase> {};

TEST_P(InsectHitTest, LabelShowsOneDecimalAndTheInsectGoesDownAtOneTenth) {
  const InsectHitCase c = GetParam();
  auto& insect = MakeInsect(c.health);
  // The Ref turns false once the insect is destroyed, whereas the plain reference would dangle.
  // After the shots the test goes through the Ref alone.
  const sr::Ref<game::Level_Insect> ref(&insect);
  sr::Text* text = insect.Text_Health.Get();
  Shoot(c.hits, c.power);
  if (c.down) {
    EXPECT_FALSE(ref) << "a killed insect is destroyed";
  } else {
    ASSERT_TRUE(ref);
    EXPECT_EQ(text->text, c.label);
    EXPECT_FALSE(ref->isDown());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InsectHitTest,
                         ::testing::Values(InsectHitCase{10.0f, 2.5f, 1, "7.5", false},
                                           InsectHitCase{10.0f, 2.5f, 3, "2.5", false},
                                           InsectHitCase{10.0f, 2.5f, 4, "0.0", true},
                                           InsectHitCase{0.2f, 0.1f, 1, "0.1", true},
                                           InsectHitCase{0.21f, 0.1f, 1, "0.1", false}));

// The first net appears on a hit that leaves the insect standing, here 10 - 1 = 9. The second
// stays hidden until a capture.
TEST_F(LevelEnemiesTest, LabelStartsAtTheTemplateHealthAndTheFirstHitShowsTheNet) {
  auto& insect = MakeInsect(10.0f);
  EXPECT_EQ(insect.Text_Health->text, "10.0");
  EXPECT_FALSE(insect.NetBall_1->gameObject().activeSelf());
  EXPECT_FALSE(insect.NetBall_2->gameObject().activeSelf());
  Shoot(1, 1.0f);
  EXPECT_TRUE(insect.NetBall_1->gameObject().activeSelf());
  EXPECT_FALSE(insect.NetBall_2->gameObject().activeSelf());
}

TEST_F(LevelEnemiesTest, AKillWithoutAGridDropsOneCashOneBloodOneSoundAndOnePulse) {
  MakeInsect(1.0f);
  EXPECT_EQ(CashDrops(true), 1) << "the insect's drop is made as it starts";
  EXPECT_EQ(CashDrops(), 0);
  // Sounds are counted as a difference from this point, so plays from loading or setup do not
  // matter.
  const int bloodSounds = audio->CountPlays("NegativeGate");
  haptics().ClearPulses();
  // Two bullets in the same step: the second may lower the health again, but the kill happens once.
  Launch({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 4.3f, 1.0f);
  // Shifted by 0.1, which is still well inside the insect's 1.2 wide box, so both bullets are on
  // course to hit.
  Launch({0.1f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 4.3f, 1.0f);
  Steps(20);
  EXPECT_EQ(CashDrops(), 1);
  EXPECT_EQ(CashDrops(true), 1) << "the kill hands out the drop made ahead and clones none";
  EXPECT_EQ(audio->CountPlays("NegativeGate") - bloodSounds, 1);
  EXPECT_EQ(haptics().CountPulses(sr::HapticKind::Success), 1);
  EXPECT_EQ(rt.FindObjectOfType<game::Level_Insect>(), nullptr);
}

TEST_F(LevelEnemiesTest, WhileAGridCapturesAKilledInsectIsNetAndHandedOverNotDestroyedAndDropsNoCash) {
  game::Grid_Area_Manager& grid = MakeGrid();
  Steps(20);  // the grid starts capturing 0.2 s after it is made
  ASSERT_EQ(game::Grid_Area_Manager::Instance, &grid);
  auto& insect = MakeInsect(1.0f);
  // Set after the insect has started but before the kill, since the grid records the level at the
  // handover.
  insect.Insect_Level = 1;
  const sr::Ref<game::Level_Insect> ref(&insect);
  haptics().ClearPulses();
  Shoot(1, 1.0f);
  ASSERT_TRUE(ref) << "a captured insect is not destroyed";
  EXPECT_TRUE(ref->isDown());
  EXPECT_EQ(CashDrops(), 0);
  EXPECT_FALSE(ref->Text_Visual->activeSelf());
  EXPECT_TRUE(ref->NetBall_2->gameObject().activeSelf());
  // With its collider off, the captured insect takes no further hits while it is still in the
  // scene.
  EXPECT_FALSE(ref->GetComponent<sr::Collider>()->enabled());
  EXPECT_EQ(grid.Insect_Levels, std::vector<int>{1});
  EXPECT_EQ(haptics().CountPulses(sr::HapticKind::Success), 1);
}

TEST_F(LevelEnemiesTest, TheCaptureAnimationWaitsWithoutATweenAndPlaysFromRestAtTheCapture) {
  MakeGrid();
  sr::TweenAnimation* shrink = nullptr;
  auto& insect = MakeInsect(1.0f, {0.0f, 0.0f, -6.0f}, [&](sr::GameObject& go) {
    // Created inside the insect's batch, so the insect can find the tween by its id and hold it
    // back before it plays.
    shrink = &rt.CreateGameObject("Capture_Shrink", &go.transform()).AddComponent<sr::TweenAnimation>();
    shrink->id = game::Level_Insect::CaptureTweenId;
    shrink->preset = sr::TweenPreset::ScaleTo;
    shrink->value = glm::vec3(0.5f);
    shrink->duration = 0.3f;
  });
  ASSERT_NE(shrink, nullptr);
  EXPECT_FALSE(shrink->IsActive()) << "nothing for the tween system to visit while the insect stands";
  // Thirty frames are half a second, longer than the tween's 0.3 s. Had it started by itself, the
  // scale would already be 0.5 instead of 1.
  Steps(30);  // the grid starts capturing 0.2 s after it is made
  EXPECT_FLOAT_EQ(shrink->transform().localScale.x, 1.0f);
  Shoot(1, 1.0f);
  ASSERT_TRUE(insect.isDown());
  EXPECT_TRUE(shrink->IsPlaying());
  EXPECT_GT(shrink->transform().localScale.x, 0.5f) << "it starts from rest at the capture";
  // Another third of a second outlasts the 0.3 s tween, so the scale has settled on its end value.
  Steps(20);
  EXPECT_FLOAT_EQ(shrink->transform().localScale.x, 0.5f);
}

TEST_F(LevelEnemiesTest, AnInsectCarryingAFigureRestsItOnTheFirstHitThenTipsOverBeforeItDropsCash) {
  game::Level_Human* humanPtr = nullptr;
  sr::GameObject* strugglingPtr = nullptr;
  auto& insect = MakeInsect(2.0f, {0.0f, 0.0f, -6.0f}, [&](sr::GameObject& go) {
    auto& figure = rt.CreateGameObject("Human", &go.transform());
    strugglingPtr = &rt.CreateGameObject("Figure", &figure.transform());
    // The animator marks the struggling figure, which the first hit swaps for the rest pose.
    strugglingPtr->AddComponent<sr::Animator>();
    humanPtr = &figure.AddComponent<game::Level_Human>();
    humanPtr->HumanPose = &rt.CreateGameObject("Pose", &figure.transform());
  });
  game::Level_Human& human = *humanPtr;
  sr::GameObject& struggling = *strugglingPtr;
  const sr::Ref<game::Level_Insect> ref(&insect);
  Shoot(1, 1.0f);
  EXPECT_TRUE(human.HumanPose->activeSelf()) << "the rest pose after the first hit";
  EXPECT_FALSE(struggling.activeSelf());
  // The killing hit: the label goes and the insect tips over for 0.3 s before cash and blood.
  Launch({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 4.3f, 1.0f);
  while (ref && !ref->isDown()) rt.Step(kFrame);
  // The loop above also ends when the insect is gone, so this tells a kill in progress from one
  // that skipped the tipping.
  ASSERT_TRUE(ref);
  EXPECT_FALSE(ref->Text_Health->gameObject().activeSelf());
  EXPECT_FALSE(ref->GetComponent<sr::Collider>()->enabled());
  EXPECT_EQ(CashDrops(), 0) << "not yet: it is still tipping over";
  // About 0.17 s into the 0.3 s tip. The 12 frames further down bring it to about 0.37 s, past the
  // end.
  Steps(10);
  ASSERT_TRUE(ref);
  EXPECT_EQ(CashDrops(), 0);
  Steps(12);
  EXPECT_FALSE(ref) << "destroyed once it has tipped over";
  EXPECT_EQ(CashDrops(), 1);
}

// The handler is called directly, with no step in between, so only the insect's own state can keep
// the second contact from paying out again. Each contact alone would be enough to kill.
TEST_F(LevelEnemiesTest, TwoKillingContactsInOneStepDropCashOnce) {
  auto& insect = MakeInsect(1.0f);
  sr::GameObject* bullet = pool().GetBullet();
  ASSERT_NE(bullet, nullptr);
  bullet->GetComponent<game::Bullet>()->Power = 1.0f;
  auto& collider = *bullet->GetComponent<sr::Collider>();
  const int bloodSounds = audio->CountPlays("NegativeGate");
  // As if the physics had delivered both contacts before the collider went off.
  insect.OnTriggerEnter(collider);
  insect.OnTriggerEnter(collider);
  EXPECT_EQ(CashDrops(), 1);
  EXPECT_EQ(audio->CountPlays("NegativeGate") - bloodSounds, 1);
}

TEST_F(LevelEnemiesTest, NoPulseWhenVibrationIsOff) {
  // Written after the scene has loaded, so the test passes only if the setting is not fixed at
  // load time.
  store.SetInt("Vibration", 2);
  MakeInsect(1.0f);
  haptics().ClearPulses();
  Shoot(1, 1.0f);
  EXPECT_EQ(haptics().CountPulses(sr::HapticKind::Success), 0);
  // Shows that the kill did happen, so the missing pulse is not just a missed shot.
  EXPECT_EQ(CashDrops(), 1);
}

TEST_F(LevelEnemiesTest, OnlyBulletsHurtAndSquadInsectsDoNotTouchEnemies) {
  auto& insect = MakeInsect(10.0f);
  WalkThrough(MakeRunner("Player_Insect"));
  // The first runner is left standing at z = -10, beyond the insect, and does not disturb the
  // second walk.
  WalkThrough(MakeRunner("Untagged", 0.2f));
  EXPECT_EQ(insect.Text_Health->text, "10.0");
  EXPECT_FALSE(insect.hasKnockedBack());
  EXPECT_EQ(audio->CountPlays("Hurt"), 0);
}

// The label is the last value shown while the block stood, which for a broken block is not its
// remaining health.
struct BlockCase {
  float health;     // assigned by the level before the first frame
  float power;      // of each hit
  int hits;
  const char* label;
  bool broken;
};

class BlockHitTest : public LevelEnemiesTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockHitTest, LabelIsClonedOnceShowsOneDecimalAndTheBlockBreaksAtOneTenth) {
  const BlockCase c = GetParam();
  auto& block = MakeBlock(c.health);
  Shoot(c.hits, c.power);
  ASSERT_NE(block.text(), nullptr);
  // Passing true includes inactive children, so a hidden second clone would be counted as well.
  EXPECT_EQ(block.GetComponentsInChildren<sr::Text>(true).size(), 1u) << "one label, cloned once";
  EXPECT_EQ(block.text()->text, c.label);
  EXPECT_EQ(block.IsBroken(), c.broken);
  EXPECT_EQ(block.Visual->activeSelf(), !c.broken);
  EXPECT_EQ(block.GetComponent<sr::Collider>()->enabled(), !c.broken);
}

// With health 3 and power 1 the label goes 3.0, 2.0, 1.0, and the third hit breaks the block
// before "0.0" is written. In the last row 0.2 - 0.1 reaches the threshold at once, so "0.2"
// stays.
INSTANTIATE_TEST_SUITE_P(Cases, BlockHitTest,
                         ::testing::Values(BlockCase{12.5f, 2.0f, 0, "12.5", false},
                                           BlockCase{12.5f, 2.0f, 1, "10.5", false},
                                           // Broken blocks keep the last value they showed.
                                           BlockCase{3.0f, 1.0f, 3, "1.0", true},
                                           BlockCase{0.0f, 1.0f, 0, "30.0", true},
                                           BlockCase{0.2f, 0.1f, 1, "0.2", true}));

TEST_F(LevelEnemiesTest, ABrokenBlockStopsNoBulletAndTheRewardSlidesToTheRoad) {
  auto& block = MakeBlock(1.0f);
  rt.BeginBatch();
  auto& reward = rt.CreateGameObject("Reward", &block.transform());
  reward.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
  rt.EndBatch();
  block.Money = &reward.transform();
  // Stands three units behind the block on the same line, so it is hit only by a bullet the block
  // lets through.
  auto& behind = AddTarget({0.0f, 0.0f, -9.0f});
  Shoot(2, 1.0f);
  EXPECT_TRUE(block.IsBroken());
  EXPECT_EQ(behind.hits.size(), 1u) << "the second bullet flies through the broken block";
  // The comparison is exact, so the slide has to have ended on the block's origin by the time both
  // shots are over.
  EXPECT_EQ(reward.transform().localPosition, glm::vec3(0.0f));
  EXPECT_EQ(audio->CountPlays("Wall_Smash"), 1);
}

TEST_F(LevelEnemiesTest, TheSquadTouchingAStandingBlockPassesTheLevelOnce) {
  MakeBlock(50.0f);
  shooter().SetEnabled(false);  // only the runners touch the block
  // The mission has to be running before the squad can pass it.
  Ask(GameState::MissionStart);
  // At x = 0.5 and -0.5 the 0.8 wide runners both meet the 2.0 wide block without touching each
  // other.
  auto& insect = MakeRunner("Player_Insect", 0.5f);
  auto& squad = MakeRunner("Player", -0.5f);
  // WalkThrough moves one runner at a time. Here both advance together, 40 times 0.25 or 10 units,
  // and reach the block in the same frame, giving two contacts but one pass.
  for (int i = 0; i < 40; ++i) {
    insect.transform().SetLocalPosition(insect.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    squad.transform().SetLocalPosition(squad.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    rt.Step(kFrame);
  }
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(controller().gameState, GameState::MissionPass);
  EXPECT_EQ(HitEffects(), 2) << "each squad contact plays the hit sound";
}

// ---------------------------------------------------------------- the level's preparation

class LevelPlacementTest : public LevelEnemiesTest {
 protected:
  // A level under a Levels_Ref with `points` spawn points and three blocks, started.
  game::Level& MakeLevel(int points, std::vector<std::string> kinds, std::vector<std::string> bonusKinds) {
    for (const auto& names : {kinds, bonusKinds})
      for (const std::string& name : names)
        if (!rt.HasPrefab(name))
          rt.RegisterPrefab(name, [name](sr::Runtime& r) -> sr::GameObject& { return r.CreateGameObject(name); });
    rt.BeginBatch();
    auto& holder = rt.CreateGameObject("Levels");
    auto& refs = holder.AddComponent<game::Levels_Ref>();
    refs.Insects_For_Level = kinds;
    refs.Insects_For_Bonus_Level = bonusKinds;
    // The level hangs below the object with Levels_Ref, the one that holds the tables of kinds it
    // draws from.
    auto& root = rt.CreateGameObject("Level", &holder.transform());
    auto& level = root.AddComponent<game::Level>();
    level.CanvasObject_ForWalls = kLabel;
    level.WallData.WallDataList = {{7}};
    for (int i = 0; i < points; ++i) {
      auto& p = rt.CreateGameObject("Spawn_" + std::to_string(i), &root.transform());
      // The points lie three units apart, so a clone placed on the wrong point is noticed.
      p.transform().SetLocalPosition({0.0f, 0.0f, -3.0f * static_cast<float>(i)});
      level.SpawnPositions.emplace_back(&p.transform());
    }
    rt.EndBatch();
    rt.Step(kFrame);
    return level;
  }
  // The set folds repeated kinds into one name. It relies on a clone carrying the name its prefab
  // was registered under.
  std::set<std::string> Drawn(const game::Level& level) {
    std::set<std::string> out;
    for (const auto& go : level.placedInsects())
      if (go) out.insert(go->name);
    return out;
  }
};

struct DrawCase {
  int levelNumber, skin;
  std::set<std::string> kinds;
};

class LevelDrawTest : public LevelPlacementTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(LevelDrawTest, EachPointGetsOneInsectOfTheKindsTheProgressAllows) {
  const DrawCase c = GetParam();
  // The progress is stored before the level is built, because the level reads it while it
  // prepares.
  store.SetInt("CurrentLevel", c.levelNumber);
  store.SetInt("CurrentSpider", c.skin);
  // With 120 points a permitted kind is practically certain to appear. If four kinds were equally
  // likely, one given kind would be absent with a chance of 0.75 to the power 120, about 1 in 10
  // to the 15.
  auto& level = MakeLevel(120, {"E0", "E1", "E2", "E3", "E4"}, {"B0", "B1", "B2", "B3"});
  EXPECT_EQ(level.placedInsects().size(), 120u);
  EXPECT_EQ(Drawn(level), c.kinds);
  // Each clone stands exactly on its point.
  for (std::size_t i = 0; i < level.placedInsects().size(); ++i)
    EXPECT_EQ(level.placedInsects()[i]->transform().position(), level.SpawnPositions[i]->position());
}

// Levels 3 and 7 draw from the bonus table and the others from the normal one. In the normal rows
// the skin widens the choice: 0 gives one kind, 1 gives two and 7 gives four, leaving out E4. Both
// bonus rows give the first three kinds, whatever the skin.
INSTANTIATE_TEST_SUITE_P(Cases, LevelDrawTest,
                         ::testing::Values(DrawCase{0, 0, {"E0"}}, DrawCase{1, 1, {"E0", "E1"}},
                                           DrawCase{4, 7, {"E0", "E1", "E2", "E3"}},
                                           DrawCase{3, 0, {"B0", "B1", "B2"}}, DrawCase{7, 9, {"B0", "B1", "B2"}}));

TEST_F(LevelPlacementTest, ALevelWithoutSpawnPointsStillGivesItsBlocksHealth) {
  rt.BeginBatch();
  auto& root = rt.CreateGameObject("Level");
  auto& level = root.AddComponent<game::Level>();
  level.CanvasObject_ForWalls = kLabel;
  // Two health values serve four blocks: the first block gets 7 and the last gets 9.
  level.WallData.WallDataList = {{7}, {9}};
  std::vector<game::BreakLogic*> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(&rt.CreateGameObject("Block", &root.transform()).AddComponent<game::BreakLogic>());
  rt.EndBatch();
  rt.Step(kFrame);
  EXPECT_TRUE(level.placedInsects().empty());
  // The test never fills this list; the level collects the blocks below it during its preparation.
  ASSERT_EQ(level.BreakLogics.size(), 4u);
  EXPECT_EQ(blocks[0]->text()->text, "7.0");
  EXPECT_EQ(blocks[3]->text()->text, "9.0");
}

TEST_F(LevelPlacementTest, AShortEnemyTableDrawsWhatItHasAndAnEmptyOnePlacesNothing) {
  store.SetInt("CurrentSpider", 3);
  sr::LogCapture log;
  auto& level = MakeLevel(30, {"E0", "E1"}, {});
  EXPECT_EQ(Drawn(level), (std::set<std::string>{"E0", "E1"}));
  // One error for the whole level, not one for each of its 30 points.
  EXPECT_EQ(log.ErrorCount(), 1);
  // Switches to the bonus table, which is empty here, so the second level places nothing and adds
  // a single error to the same capture.
  store.SetInt("CurrentLevel", 3);
  auto& bonus = MakeLevel(5, {"E0"}, {});
  EXPECT_TRUE(bonus.placedInsects().empty());
  EXPECT_EQ(log.ErrorCount(), 2);
}

// ---------------------------------------------------------------- the pet

class PetTest : public LevelEnemiesTest {
 protected:
  game::Pet_Controller* pet = nullptr;
  sr::Animator* petAnimator = nullptr;
  game::Pet* pickup = nullptr;

  void SetUp() override {
    LevelEnemiesTest::SetUp();
    rt.BeginBatch();
    // The pet sits under the squad, so the shooter finds its muzzle when it gathers shoot points
    // from the squad's active descendants.
    auto& go = rt.CreateGameObject("Pet", &squad().transform());
    auto& model = rt.CreateGameObject("Model", &go.transform());
    petAnimator = &model.AddComponent<sr::Animator>();
    auto& muzzle = rt.CreateGameObject("Muzzle", &model.transform());
    muzzle.transform().SetLocalPosition({0.0f, 0.5f, 0.6f});
    muzzle.AddComponent<game::Shoot_Point>();
    // Hidden before anything wakes, so the muzzle is not an active shoot point and a volley stays
    // at one bullet until the pet joins.
    model.SetActive(false);
    pet = &go.AddComponent<game::Pet_Controller>();
    auto& pickupGo = rt.CreateGameObject("Pet_Pickup");
    // Placed at z = -6, on the path that WalkThrough takes.
    pickupGo.transform().SetLocalPosition({0.0f, 0.0f, -6.0f});
    auto& box = pickupGo.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({2.0f, 2.0f, 1.0f});
    pickup = &pickupGo.AddComponent<game::Pet>();
    rt.EndBatch();
    Steps(1);
  }
  // Bullets are counted by their shot sounds. Setting canShoot makes the shooter due at once, and
  // the single frame leaves room for one volley only.
  int BulletsInOneVolley() {
    const int before = ShotSounds();
    shooter().canShoot = true;
    Steps(1);
    return ShotSounds() - before;
  }
};

// The volley grows from one bullet to two, and the rebuild must neither lose the muzzle nor add it
// a second time.
TEST_F(PetTest, ThePickupByTheSquadShowsAWalkingPetAndTheNextVolleyHasOneMoreBullet) {
  Ask(GameState::MissionStart);
  Steps(1);
  EXPECT_EQ(BulletsInOneVolley(), 1);
  EXPECT_FALSE(pet->isShown());
  haptics().ClearPulses();
  WalkThrough(MakeRunner("Player"));
  EXPECT_TRUE(pet->isShown());
  EXPECT_FALSE(pickup->gameObject().activeSelf());
  EXPECT_EQ(petAnimator->state(), "Walk");
  EXPECT_EQ(haptics().CountPulses(sr::HapticKind::Success), 1);
  EXPECT_EQ(BulletsInOneVolley(), 2);
  // A rebuild keeps the pet's point: it sits among the squad's active descendants.
  shooter().UpdateShootPoints();
  EXPECT_EQ(BulletsInOneVolley(), 2);
}

// The pickup answers to the "Player" tag alone, so after this walk it is still there and the
// volley is unchanged.
TEST_F(PetTest, ASingleSquadInsectBrushingThePickupDoesNothing) {
  Ask(GameState::MissionStart);
  WalkThrough(MakeRunner("Player_Insect"));
  EXPECT_FALSE(pet->isShown());
  EXPECT_TRUE(pickup->gameObject().activeSelf());
  EXPECT_EQ(BulletsInOneVolley(), 1);
}

TEST_F(PetTest, BeforeTheStartThePetShowsButStaysIdleAndEachJoinAddsThePointAgain) {
  pet->ActivatePet();
  EXPECT_TRUE(pet->isShown());
  EXPECT_NE(petAnimator->state(), "Walk");
  // Joining again adds the same muzzle once more, so the volley after the start has 1 + 2 = 3
  // bullets.
  pet->ActivatePet();
  Ask(GameState::MissionStart);
  EXPECT_EQ(BulletsInOneVolley(), 3);
}

class PetEndTest : public PetTest, public ::testing::WithParamInterface<GameState> {};

TEST_P(PetEndTest, ThePetIdlesWhenTheMissionEnds) {
  Ask(GameState::MissionStart);
  pet->ActivatePet();
  // The pet walks at once because the mission is already running, which makes the later change to
  // "Idle" a real transition.
  EXPECT_EQ(petAnimator->state(), "Walk");
  Ask(GetParam());
  EXPECT_EQ(petAnimator->state(), "Idle");
}

INSTANTIATE_TEST_SUITE_P(Ends, PetEndTest, ::testing::Values(GameState::MissionPass, GameState::MissionFail));

}  // namespace
