// The level objects that end a level, on a real scene with trigger physics: the finish asks for
// NewSkin once and only for the squad, spikes fail the level only for the squad's own collider and
// take single insects, the smashing line asks for WallSmashing; and the Level's health rules.
#include <gtest/gtest.h>

#include <climits>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_effect.h"
#include "engine/tween/tween_animation.h"
#include "game/combat/particle_manager.h"
#include "game/combat/shoot_point.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/bonus_level.h"
#include "game/level/finish_point.h"
#include "game/level/level.h"
#include "game/level/spikes.h"
#include "game/level/wall_smashing.h"
#include "game/ui/ui_manager.h"
#include "game_scene_fixture.h"

namespace {

using namespace gametest;
using game::GameState;

// Counts three of the controller's events, so a test can assert an exact number and catch an event
// raised twice as well as one that is missing. MakeTrigger and MakeRunner set up the two parties
// of a contact, and RunThrough drives one through the other.
class LevelObjectsTest : public GameScene {
 protected:
  int newSkins = 0, fails = 0, smashes = 0;

  void SetUp() override {
    GameScene::SetUp();
    // The subscriptions follow Load and precede any trigger a test makes, so the counters see each
    // event from the first contact on.
    Load();
    controller().OnNewSkin.AddUnowned([this] { ++newSkins; });
    controller().OnMissionFail.AddUnowned([this] { ++fails; });
    controller().OnWallSmashing.AddUnowned([this] { ++smashes; });
  }

  // A trigger 10 wide and 1 deep across the road at z = -5, carrying the component T.
  template <class T>
  T& MakeTrigger(const char* name) {
    rt.BeginBatch();
    auto& go = rt.CreateGameObject(name);
    go.transform().SetLocalPosition({0.0f, 0.0f, -5.0f});
    auto& box = go.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    // Centred on z = -5, the box covers x from -5 to 5 and z from -4.5 to -5.5. A runner 0.8 wide
    // has to start within 5.4 of x = 0 to touch it.
    box.SetSize({10.0f, 3.0f, 1.0f});
    T& t = go.AddComponent<T>();
    rt.EndBatch();
    return t;
  }

  // Something with a kinematic body and a solid collider, tagged, standing at x on the start line.
  sr::GameObject& MakeRunner(const std::string& tag, float x = 0.0f) {
    rt.BeginBatch();
    auto& go = rt.CreateGameObject("Runner_" + tag);
    go.tag = tag;
    go.transform().SetLocalPosition({x, 0.5f, 0.0f});
    // Forces and contacts do not move a kinematic body, so the runner stands exactly where the
    // test's position writes put it.
    go.AddComponent<sr::Rigidbody>().isKinematic = true;
    go.AddComponent<sr::BoxCollider>().SetSize(glm::vec3(0.8f));
    rt.EndBatch();
    return go;
  }

  // Moves the runner towards -Z through everything at z = -5, one step per frame.
  void RunThrough(sr::GameObject& runner) {
    // Forty steps of 0.25 carry a runner from z = 0 to z = -10. Its box reaches 0.4 ahead, so it
    // overlaps the trigger from step 17 (z = -4.25) to step 23 (z = -5.75). A step longer than the
    // combined depth of both boxes could jump over the contact.
    for (int i = 0; i < 40; ++i) {
      runner.transform().SetLocalPosition(runner.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
      rt.Step(kFrame);
    }
  }
};

// One collider tag with the number of events it should cause at each of the three level objects. A
// count of 0 means that the object must ignore the tag.
struct TagCase {
  const char* tag;
  int newSkins;  // finish
  int fails;     // spikes
  int smashes;   // smashing line
};

class LevelObjectTagTest : public LevelObjectsTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(LevelObjectTagTest, OnlyTheSquadEndsTheLevel) {
  const TagCase c = GetParam();
  // MakeTrigger assigns no Chest_Transform, so the chest is switched off and the case is about the
  // tag alone.
  MakeTrigger<game::Finish_Point>("Finish").IsChest = false;
  RunThrough(MakeRunner(c.tag));
  EXPECT_EQ(newSkins, c.newSkins) << c.tag;
  // The expected count doubles as a flag: 1 selects NewSkin, while 0 means the contact must leave
  // the state at Home.
  EXPECT_EQ(controller().gameState, c.newSkins ? GameState::NewSkin : GameState::Home);
}

TEST_P(LevelObjectTagTest, OnlyTheSquadsOwnColliderFailsOnSpikes) {
  const TagCase c = GetParam();
  MakeTrigger<game::Spikes>("Spikes");
  auto& runner = MakeRunner(c.tag);
  RunThrough(runner);
  // The tags part ways here: "Player" fails the level and stays active, "Player_Insect" costs no
  // fail but is switched off, and the other tags cause neither.
  EXPECT_EQ(fails, c.fails) << c.tag;
  // A single insect is lost instead; everything else runs on.
  EXPECT_EQ(runner.activeSelf(), std::string(c.tag) != "Player_Insect") << c.tag;
}

TEST_P(LevelObjectTagTest, SmashingLineSwitchesForTheSquad) {
  const TagCase c = GetParam();
  MakeTrigger<game::Wall_Smashing>("Wall_Smashing");
  RunThrough(MakeRunner(c.tag));
  EXPECT_EQ(smashes, c.smashes) << c.tag;
}

// Each row is run by all three tag tests above. The generator spells Player_Insect without its
// underscore because GoogleTest advises against underscores in test names.
INSTANTIATE_TEST_SUITE_P(Tags, LevelObjectTagTest,
                         ::testing::Values(TagCase{"Player", 1, 1, 1}, TagCase{"Player_Insect", 1, 0, 1},
                                           TagCase{"Bullet", 0, 0, 0}, TagCase{"Untagged", 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.tag) == "Player_Insect"
                                                           ? std::string("PlayerInsect")
                                                           : std::string(info.param.tag); });

// Bullet and insect touch the finish in the same step, 17, and the squad, which starts at z = 2,
// follows in step 25. A finish used up by the bullet would give 0 events, and one that reacted to
// each squad contact would give 2.
TEST_F(LevelObjectsTest, FinishActsOnTheFirstSquadContactOnlyAndABulletDoesNotUseItUp) {
  auto& finish = MakeTrigger<game::Finish_Point>("Finish");
  finish.IsChest = false;
  auto& bullet = MakeRunner("Bullet", -3.0f);
  auto& insect = MakeRunner("Player_Insect", 3.0f);
  auto& squad = MakeRunner("Player", 0.0f);
  squad.transform().SetLocalPosition({squad.transform().localPosition.x, squad.transform().localPosition.y, 2.0f});  // the squad's root arrives a few frames after the others
  for (int i = 0; i < 60; ++i) {
    for (auto* go : {&bullet, &insect, &squad}) go->transform().SetLocalPosition(go->transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    rt.Step(kFrame);
  }
  EXPECT_EQ(newSkins, 1);
  EXPECT_TRUE(finish.reached());
}

TEST_F(LevelObjectsTest, ChestLidSwingsOpenOverHalfASecond) {
  auto& finish = MakeTrigger<game::Finish_Point>("Finish");
  rt.BeginBatch();
  auto& lid = rt.CreateGameObject("Lid", &finish.transform());
  rt.EndBatch();
  finish.Chest_Transform = &lid.transform();
  auto& squad = MakeRunner("Player");
  // The loop ends in the very step that raises NewSkin, so the lid is seen just as it begins to
  // move. The bound at z = -10 turns a missed contact into a failed assertion instead of an
  // endless loop.
  while (newSkins == 0 && squad.transform().localPosition.z > -10.0f) {
    squad.transform().SetLocalPosition(squad.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    rt.Step(kFrame);
  }
  ASSERT_EQ(newSkins, 1);
  const float half = glm::degrees(glm::angle(lid.transform().localRotation));
  EXPECT_LT(half, 75.0f - 1.0f);  // still opening
  // Forty frames are two thirds of a second, longer than the half second the lid needs, so the
  // angles below are those of its final pose.
  Steps(40);
  EXPECT_NEAR(lid.transform().localEulerAngles().x, 75.0f, 0.1f);
  EXPECT_NEAR(lid.transform().localEulerAngles().y, 0.0f, 0.1f);
}

TEST_F(LevelObjectsTest, FinishWithoutChestLeavesTheChestAlone) {
  auto& finish = MakeTrigger<game::Finish_Point>("Finish");
  finish.IsChest = false;
  rt.BeginBatch();
  auto& lid = rt.CreateGameObject("Lid", &finish.transform());
  rt.EndBatch();
  // The lid is assigned although IsChest is false. That way the unchanged rotation shows that the
  // flag decides, and not a missing transform.
  finish.Chest_Transform = &lid.transform();
  RunThrough(MakeRunner("Player"));
  Steps(40);
  EXPECT_EQ(newSkins, 1);
  EXPECT_FLOAT_EQ(glm::angle(lid.transform().localRotation), 0.0f);
}

TEST_F(LevelObjectsTest, SpikesPauseTheirMotionBeforeTheFailAndFailOnce) {
  auto& spikes = MakeTrigger<game::Spikes>("Spikes");
  rt.BeginBatch();
  auto& motion = spikes.gameObject().AddComponent<sr::TweenAnimation>();
  motion.id = "Spikes";
  motion.preset = sr::TweenPreset::Bob;
  motion.value = {0.0f, 0.3f, 0.0f};
  motion.duration = 0.5f;
  rt.EndBatch();
  bool pausedAtFail = false;
  // The handler samples the motion while the event is being raised. Looking only after the loop
  // could not tell a pause before the fail from one that came after it.
  controller().OnMissionFail.AddUnowned([&] { pausedAtFail = !motion.IsPlaying(); });
  Steps(5);
  // Without this check pausedAtFail could be true merely because the motion had never started.
  ASSERT_TRUE(motion.IsPlaying());

  // Both runners start at z = 0 and advance in step, so they reach the spikes in the same frame.
  // At x = 0 and x = 2 their boxes, 0.8 wide, do not touch each other.
  auto& squad = MakeRunner("Player");
  auto& second = MakeRunner("Player", 2.0f);  // another contact: the fail is latched
  for (int i = 0; i < 40; ++i) {
    squad.transform().SetLocalPosition(squad.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    second.transform().SetLocalPosition(second.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    rt.Step(kFrame);
  }
  EXPECT_EQ(fails, 1);
  EXPECT_TRUE(pausedAtFail);
  EXPECT_EQ(controller().gameState, GameState::MissionFail);
  // The height is read after the fail and compared half a second later. A bob that was still
  // running would have moved the spikes in the meantime.
  const float frozen = spikes.transform().localPosition.y;
  Steps(30);
  EXPECT_FLOAT_EQ(spikes.transform().localPosition.y, frozen);
}

TEST_F(LevelObjectsTest, LostInsectLeavesADeathEffectWhereItStood) {
  rt.RegisterPrefab("Death", [](sr::Runtime& r) -> sr::GameObject& {
    auto& go = r.CreateGameObject("Death");
    go.AddComponent<sr::ParticleEffect>().duration = 0.5f;
    return go;
  });
  rt.BeginBatch();
  auto& pm = rt.CreateGameObject("Particle_Manager").AddComponent<game::Particle_Manager>();
  pm.Pool_Size = 2;
  // All four effects use the one registered prefab, so the manager has a valid name for each. The
  // test therefore tells effects apart by parent and position, not by kind.
  pm.hit_Effect_Particle = pm.bloodParticleSystem = pm.UpgradeParticleSystem = pm.DeathParticleSystem = "Death";
  rt.EndBatch();
  MakeTrigger<game::Spikes>("Spikes");
  auto& insect = MakeRunner("Player_Insect", 1.5f);
  // Stops in the frame the insect is switched off, which keeps its position at the place where it
  // was lost. The z bound ends the loop if the spikes never take it.
  while (insect.activeSelf() && insect.transform().localPosition.z > -10.0f) {
    insect.transform().SetLocalPosition(insect.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    rt.Step(kFrame);
  }
  ASSERT_FALSE(insect.activeSelf());
  int playing = 0;
  for (auto* fx : rt.FindObjectsOfType<sr::ParticleEffect>()) {
    // Only effects directly under the manager are counted. The pool holds more than one, so a
    // result of 1 means that the other copies are parented elsewhere.
    if (fx->gameObject().transform().parent() != &pm.transform()) continue;
    ++playing;
    EXPECT_NEAR(fx->transform().position().x, 1.5f, 1e-4f);
    EXPECT_NEAR(fx->transform().position().z, insect.transform().position().z, 1e-4f);
  }
  EXPECT_EQ(playing, 1);
  EXPECT_EQ(fails, 0);
}

TEST_F(LevelObjectsTest, AnInsectLostOnSpikesDropsOutOfTheNextVolley) {
  const game::Upgrade_Data table = game::Upgrade_Data::BuiltIn();
  rt.BeginBatch();
  auto& squad = rt.CreateGameObject("Squad");
  auto& shooter = squad.AddComponent<game::Shooting_Mechanic>();
  shooter.Upgrade_Data = &table;
  sr::GameObject* insects[2] = {};
  const float xs[2] = {1.5f, 8.0f};  // the second runs beside the spikes (they span x in [-5, 5])
  for (int i = 0; i < 2; ++i) {
    auto& insect = rt.CreateGameObject("Insect", &squad.transform());
    insect.tag = "Player_Insect";
    insect.transform().SetLocalPosition({xs[i], 0.5f, 0.0f});
    insect.AddComponent<sr::Rigidbody>().isKinematic = true;
    insect.AddComponent<sr::BoxCollider>().SetSize(glm::vec3(0.8f));
    // Each insect carries its own Shoot_Point as a child, so the length of shootPoints tells how
    // many insects would fire.
    rt.CreateGameObject("Muzzle", &insect.transform()).AddComponent<game::Shoot_Point>();
    insects[i] = &insect;
  }
  rt.EndBatch();
  MakeTrigger<game::Spikes>("Spikes");
  rt.Step(kFrame);
  ASSERT_EQ(shooter.shootPoints.size(), 2u);
  // The root has no collider here. Moving it carries both insects along, and only the one at x =
  // 1.5 crosses the spikes; the one at x = 8 begins at 7.6, beyond their edge at 5.
  RunThrough(squad);
  ASSERT_FALSE(insects[0]->activeSelf());
  ASSERT_TRUE(insects[1]->activeSelf());
  ASSERT_EQ(shooter.shootPoints.size(), 1u);
  // A count of 1 would also fit if the wrong muzzle had been dropped, so the parent is checked to
  // be the insect that survived.
  EXPECT_EQ(shooter.shootPoints[0]->transform().parent(), &insects[1]->transform());
  EXPECT_EQ(fails, 0);
}

// ---------------------------------------------------------------- Level rules

game::WallData Table(std::initializer_list<int> values) {
  // Values keep their order, so the position in the list is the index that the health rule looks
  // up.
  game::WallData d;
  for (int v : values) d.WallDataList.push_back({v});
  return d;
}

// The five inputs of WallHealth in the order a row lists them, then the health expected. The test
// passes block first, then the table, then the other four.
struct HealthCase {
  int block, spider, level, failed, totalFailed;
  float health;
};

class WallHealthTest : public ::testing::TestWithParam<HealthCase> {};

// The rows fit three consecutive blocks sharing one table entry: block 2 reads entry 0 (12), block
// 3 entry 1 (8) and block 9 entry 3 (40). With two skins block 2 gives 12 + 2 * 30 = 72.
TEST_P(WallHealthTest, HealthFollowsGroupSkinAndProgress) {
  const HealthCase c = GetParam();
  const auto table = Table({12, 8, 20, 40, 30});
  EXPECT_FLOAT_EQ(game::Level::WallHealth(c.block, table, c.spider, c.level, c.failed, c.totalFailed), c.health)
      << "block " << c.block;
}

// Once failed reaches totalFailed, the expected cut is 5 per table index: 15 for block 9, 5 for
// block 3, none for block 0. The override of 50 at level 1 holds only for skin 0, since block 12
// with skin 1 expects 30 + 30 = 60, not 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallHealthTest,
    ::testing::Values(HealthCase{0, 0, 5, 0, 5, 12.0f}, HealthCase{3, 0, 5, 0, 5, 8.0f},     // the table value
                      HealthCase{2, 2, 5, 0, 5, 72.0f},                                     // +30 per skin
                      HealthCase{3, 0, 5, 5, 5, 5.0f},                                      // 8 - 5 raised to 5
                      HealthCase{9, 0, 5, 6, 5, 25.0f},                                     // 40 - 15
                      HealthCase{0, 0, 5, 5, 5, 12.0f},                                     // group 0 keeps its base
                      HealthCase{12, 0, 1, 0, 5, 50.0f}, HealthCase{14, 0, 1, 0, 5, 50.0f},  // level-2 override
                      HealthCase{11, 0, 1, 0, 5, 40.0f}, HealthCase{12, 1, 1, 0, 5, 60.0f},
                      HealthCase{4, 0, 2, 0, 5, 5.0f},                                      // level 3: all 5
                      HealthCase{4, 0, 2, 5, 5, 5.0f},                                      // reduced: 8 - 5 -> 5
                      HealthCase{9, 0, 2, 5, 5, 25.0f},                                     // no override reduced
                      HealthCase{15, 0, 5, 0, 5, 30.0f},                                    // last group
                      HealthCase{30, 0, 5, 0, 5, 30.0f}));                                  // past the table: last

// With false as first argument the expected number of kinds is the second plus one, capped at 4: 0
// gives 1, 2 gives 3, 7 gives 4. With true it is 3 at both ends.
TEST(LevelRules, EnemyKindsAndBonusLevels) {
  EXPECT_EQ(game::Level::EnemyKindCount(false, 0), 1);
  EXPECT_EQ(game::Level::EnemyKindCount(false, 2), 3);
  EXPECT_EQ(game::Level::EnemyKindCount(false, 7), 4);
  EXPECT_EQ(game::Level::EnemyKindCount(true, 0), 3);
  EXPECT_EQ(game::Level::EnemyKindCount(true, 7), 3);
  for (int n : {3, 7, 11}) EXPECT_TRUE(game::IsBonusLevel(n)) << n;
  for (int n : {0, 1, 2, 4, 8}) EXPECT_FALSE(game::IsBonusLevel(n)) << n;
  // A damaged save: a negative number is never a bonus level, and the largest is tested without overflow.
  for (int n : {-1, -5, INT_MIN}) EXPECT_FALSE(game::IsBonusLevel(n)) << n;
  EXPECT_TRUE(game::IsBonusLevel(INT_MAX));  // 2147483647 = 4k + 3
  EXPECT_EQ(game::UI_Manager::LevelLabel(INT_MAX), "LVL : BONUS");
  EXPECT_EQ(game::UI_Manager::LevelLabel(-1), "LVL : 0");
}

TEST(LevelRules, ShortTableIsReportedOncePerLevel) {
  // The store is declared before the runtime, so it is destroyed after it and outlives the level
  // that may read from it.
  sr::MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  sr::Runtime rt;
  auto& level = rt.CreateGameObject("Level_07").AddComponent<game::Level>();
  level.WallData = Table({10});
  sr::LogCapture log;
  // The table has one entry. Block 2 still falls in the first group of three and reports nothing;
  // blocks 3 and 7 lie past the end, get the last value, and share a single error line.
  EXPECT_FLOAT_EQ(level.WallHealthFor(2), 10.0f);
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_FLOAT_EQ(level.WallHealthFor(3), 10.0f);
  EXPECT_FLOAT_EQ(level.WallHealthFor(7), 10.0f);
  EXPECT_EQ(log.ErrorCount(), 1);
  // The store is a local variable, so its pointer is withdrawn before the test returns and later
  // tests cannot reach a destroyed object.
  game::PP::SetStore(nullptr);
}

}  // namespace
