// The tower family's fixture levels played headless in the real game scene, from Play to the finish,
// with nothing steering (the squad runs down the middle and shoots what is ahead); then what the
// store holds is read back.
// - a tower that pays: a cash pickup on the road, a money tower shot down and its reward picked up,
//   a pair of towers the squad passes between (never equal after a second);
// - a grid that captures two enemies: both kills are captured and join the squad at the grid, no
//   cash is dropped for them, an enemy killed after the grid is done drops cash again, and the merge
//   gate melts the two joined insects into the leader (power and fire rate doubled).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/content_library.h"
#include "content/game_scene.h"
#include "content/ui/ui_names.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_script.h"
#include "engine/storage/key_value_store.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/game_controller.h"
#include "game/core/global_events.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"
#include "game/level/dual_tower.h"
#include "game/level/grid_area_manager.h"
#include "game/level/level_tower_money.h"
#include "game/player/character_controller.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
const std::string kFixtures = std::string(SQUADRUN_ASSET_DIR) + "/../tests/content/fixtures/towers/";

// The shipped tables and clips with one fixture level as every level of the order of play.
content::ContentLibrary LibraryWith(const std::string& file) {
  content::ContentLibrary lib = content::ContentLibrary::Load();
  content::LevelFile level = content::ReadLevelFile(kFixtures + file);
  EXPECT_FALSE(level.fallback) << file;
  lib.PlayOnly(level);
  return lib;
}

class TowerFixturePlayTest : public ::testing::Test {
 protected:
  sr::MemoryKeyValueStore store;
  sr::Runtime rt{21};
  content::ContentLibrary lib;

  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }

  // Loads the game scene on `file`, presses Play and runs until the finish asks for the new skin
  // (or 60 s of play), calling `watch` after every frame of the run. Returns the seconds played.
  float PlayToTheFinish(const std::string& file, const std::function<void()>& watch = {}) {
    lib = LibraryWith(file);
    content::RegisterScenes(rt, lib);
    rt.LoadScene(content::kGameScene);
    rt.Step(kStep);
    rt.Step(kStep);
    sr::InputScript::Of(rt).Click(rt.time().unscaledTime, content::ui_names::Play);
    const double started = rt.time().time;
    for (int frame = 0; frame < 60 * 60; ++frame) {
      rt.Step(kStep);
      if (watch) watch();
      if (game::Game_Controller::Instance && game::Game_Controller::Instance->gameState == game::GameState::NewSkin)
        break;
    }
    return static_cast<float>(rt.time().time - started);
  }
};

TEST_F(TowerFixturePlayTest, ATowerShotDownPaysItsRewardAndThePickupOnTheRoadPaysToo) {
  sr::LogCapture log;
  std::vector<sr::Ref<game::Level_Tower_Money>> towers;
  bool pairChecked = false;
  float pairHealthA = 0.0f, pairHealthB = 0.0f;
  PlayToTheFinish("level_tower.json", [&] {
    if (towers.empty())
      for (auto* t : rt.FindObjectsOfType<game::Level_Tower_Money>(true)) towers.emplace_back(t);
    if (!pairChecked && rt.time().time > 2.0f) {
      auto* pair = rt.FindObjectOfType<game::Dual_Tower>(true);
      ASSERT_NE(pair, nullptr);
      ASSERT_EQ(pair->towers().size(), 2u);
      pairHealthA = pair->towers()[0]->Health;
      pairHealthB = pair->towers()[1]->Health;
      pairChecked = true;
    }
  });
  ASSERT_EQ(game::Game_Controller::Instance->gameState, game::GameState::NewSkin) << "the squad reached the finish";
  ASSERT_EQ(towers.size(), 3u);
  EXPECT_TRUE(towers[0]->collapsed()) << "the tower on the squad's line was shot down";
  EXPECT_FALSE(towers[1]->collapsed()) << "the pair stood beside the line";
  EXPECT_FALSE(towers[2]->collapsed());
  ASSERT_TRUE(pairChecked);
  EXPECT_NE(pairHealthA, pairHealthB);
  // Read back from the store: the road pickup (10) and the tower's reward (40).
  EXPECT_EQ(store.GetInt("PlayerCash", -1), 50);
  EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(TowerFixturePlayTest, AGridCapturesTwoEnemiesTheyJoinTheSquadAndTheMergeGateMeltsThem) {
  sr::LogCapture log;
  int enters = 0, exits = 0, cashAtGrid = -1, gates = 0;
  float powerBefore = 0.0f, fireRateBefore = 0.0f;
  bool subscribed = false;
  PlayToTheFinish("level_grid.json", [&] {
    if (!subscribed && game::Reference_Manager::instance) {
      auto& hub = *game::Reference_Manager::instance->Global_Events;
      hub.OnEnterMergeArea.AddUnowned([&](glm::vec3) {
        ++enters;
        cashAtGrid = game::PP::PlayerCash();
      });
      // Read as the squad leaves the grid: at the gate the squad's handler multiplies before ours runs.
      hub.OnExitMergeArea.AddUnowned([&] {
        ++exits;
        powerBefore = game::Shooting_Mechanic::instance->Shoot_Power;
        fireRateBefore = game::Shooting_Mechanic::instance->Shoot_FireRate;
      });
      hub.OnEnterMergeGate.AddUnowned([&] { ++gates; });
      subscribed = true;
    }
  });
  ASSERT_EQ(game::Game_Controller::Instance->gameState, game::GameState::NewSkin);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  game::Character_Controller& squad = *game::Character_Controller::instance;
  EXPECT_EQ(squad.GeneratedCharacters, 2);
  ASSERT_EQ(squad.generatedInsects().size(), 2u);
  // Each joins at the level it had as an enemy.
  EXPECT_EQ(squad.generatedInsects()[0]->gameObject().prefabName(), "Player_Insect_00");
  EXPECT_EQ(squad.generatedInsects()[1]->gameObject().prefabName(), "Player_Insect_01");
  EXPECT_EQ(game::Grid_Area_Manager::Instance, nullptr);
  // The merge gate took both joined insects: they are gone into the leader, whose fire doubled.
  ASSERT_EQ(gates, 1);
  for (const auto& insect : squad.generatedInsects()) EXPECT_FALSE(insect->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(game::Shooting_Mechanic::instance->Shoot_Power, 2.0f * powerBefore);
  EXPECT_FLOAT_EQ(game::Shooting_Mechanic::instance->Shoot_FireRate, 2.0f * fireRateBefore);
  // Read back from the store: the captured kills dropped nothing; the enemy after the grid did.
  EXPECT_EQ(cashAtGrid, 0);
  EXPECT_GT(store.GetInt("PlayerCash", -1), 0);
  EXPECT_EQ(log.ErrorCount(), 0);
}

}  // namespace
