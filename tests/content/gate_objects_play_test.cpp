// The gate family's fixture levels played headless in the real game scene, end to end: Play, the
// run, the new skin, the reward, the reload; then what the store holds is read back.
// - a gate row: the squad shoots a red fire-rate gate green, takes it and a second one, and fires
//   faster for it;
// - wooden walls (stored level 4): the walls that stand are shot apart and the squad runs through;
//   the smashing line switches the game to WallSmashing;
// - a bonus run: markers 2, 5 and 3; Claim pays 3 x 150.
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
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"
#include "game/level/bonus_chooser.h"
#include "game/level/bonus_item.h"
#include "game/level/final_stage.h"
#include "game/level/gate_colored.h"
#include "game/level/wood_wall.h"
#include "game/player/character_controller.h"
#include "game/ui/ui_manager.h"

namespace {

namespace names = content::ui_names;
constexpr float kStep = 1.0f / 60.0f;

std::string Fixture(const char* file) { return std::string(SQUADRUN_TEST_SOURCE_DIR) + "/content/fixtures/objects/" + file; }

// The shipped tables and clips with one fixture level as every level of the order of play.
content::ContentLibrary LibraryWith(const char* file) {
  content::ContentLibrary lib = content::ContentLibrary::Load();
  content::LevelFile level = content::ReadLevelFile(Fixture(file));
  lib.levels.files = {level};
  lib.levels.order.assign(content::kMinLevelTemplates, level.name);
  return lib;
}

struct Play {
  bool claim = true;
  // Called after every frame of the run (from Play to the end of the mission).
  std::function<void(sr::Runtime&)> watch;
};

struct Outcome {
  bool passed = false;
  bool failed = false;
  bool reloaded = false;
  float runSeconds = 0.0f;
  int cashBeforeReward = -1;  // the wallet when Claim or No Thanks was pressed
};

// Plays the game scene's level once, pressing the buttons a player would, until the next attempt
// has loaded.
Outcome PlayLevel(sr::Runtime& rt, const Play& play) {
  Outcome out;
  rt.LoadScene(content::kGameScene);
  rt.Step(kStep);
  const int load = rt.sceneLoadCount();
  double lastClick = -10.0;
  auto click = [&](const char* name) {
    sr::GameObject* go = rt.Find(name);
    auto* button = go ? go->GetComponent<sr::Button>() : nullptr;
    const double now = rt.time().unscaledTime;
    if (!button || !button->isActiveAndEnabled() || !button->interactable || now - lastClick < 0.5f) return false;
    lastClick = now;
    sr::InputScript::Of(rt).Click(now, name);
    return true;
  };
  bool started = false;
  for (int frame = 0; frame < 60 * 120 && rt.sceneLoadCount() == load; ++frame) {
    rt.Step(kStep);
    auto* gc = game::Game_Controller::Instance;
    if (!gc) continue;
    const game::GameState state = gc->gameState;
    if (state == game::GameState::MissionStart || state == game::GameState::WallSmashing) {
      started = true;
      out.runSeconds += kStep;
      if (play.watch) play.watch(rt);
      continue;
    }
    if (state == game::GameState::MissionFail) out.failed = true;
    if (state == game::GameState::MissionPass || state == game::GameState::NewSkin) out.passed = started;
    if (click(names::Play) || click(names::TakeSkin) || click(names::Continue)) continue;
    if (out.cashBeforeReward < 0 && rt.Find(play.claim ? names::Claim : names::NoThanks)) out.cashBeforeReward = game::PP::PlayerCash();
    click(play.claim ? names::Claim : names::NoThanks);
  }
  out.reloaded = rt.sceneLoadCount() != load;
  return out;
}

struct GateSeen {
  game::Gate_Powerup_Type kind;
  float startCount = 0.0f, count = 0.0f, effect = 0.0f;
  bool green = false, open = true;
};

struct WallSeen {
  bool present = false, broken = false, pushedBack = false;
  float startHealth = 0.0f;
};

class GateObjectsPlayTest : public ::testing::Test {
 protected:
  sr::MemoryKeyValueStore store;
  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }
};

TEST_F(GateObjectsPlayTest, TheSquadShootsAFireRateGateGreenTakesItAndFiresFaster) {
  const content::ContentLibrary lib = LibraryWith("level_gate_row.json");
  sr::Runtime rt(3);
  content::RegisterScenes(rt, lib);
  sr::LogCapture log;

  float startRate = -1.0f, endRate = -1.0f, startPower = -1.0f, endPower = -1.0f;
  std::vector<GateSeen> gates;
  Play play;
  play.watch = [&](sr::Runtime& r) {
    auto* shooter = game::Shooting_Mechanic::instance;
    const auto found = r.FindObjectsOfType<game::Gate_Colored>(/*includeInactive=*/true);
    if (gates.empty()) {
      for (auto* g : found) gates.push_back({g->Gate_Powerup_Type, g->Total_Count});
      startRate = shooter->Shoot_FireRate;
      startPower = shooter->Shoot_Power;
    }
    for (std::size_t i = 0; i < found.size() && i < gates.size(); ++i) {
      gates[i].count = found[i]->Total_Count;
      gates[i].effect = found[i]->Effect();
      gates[i].green = found[i]->IsGreen();
      gates[i].open = found[i]->IsOpen();
    }
    endRate = shooter->Shoot_FireRate;
    endPower = shooter->Shoot_Power;
  };
  const Outcome out = PlayLevel(rt, play);
  ASSERT_TRUE(out.passed);
  ASSERT_TRUE(out.reloaded);

  ASSERT_EQ(gates.size(), 3u);  // the pair (fire rate, power) and the single fire-rate gate
  // The red fire-rate gate of the pair was shot green before the squad took it; the red power gate
  // beside it closed with the pair and changed nothing.
  EXPECT_EQ(gates[0].kind, game::Gate_Powerup_Type::FireRate);
  EXPECT_LT(gates[0].startCount, 0.0f);
  EXPECT_GE(gates[0].count, 0.0f);
  EXPECT_TRUE(gates[0].green);
  EXPECT_FALSE(gates[0].open);
  EXPECT_EQ(gates[1].kind, game::Gate_Powerup_Type::Power);
  EXPECT_FALSE(gates[1].open);
  EXPECT_FLOAT_EQ(endPower, startPower);
  EXPECT_FALSE(gates[2].open);
  // Fire rate: the table's value plus exactly what the two gates showed when they were taken.
  EXPECT_FLOAT_EQ(endRate, startRate + gates[0].effect + gates[2].effect);
  EXPECT_GT(endRate, startRate + 2.0f);
  EXPECT_EQ(log.ErrorCount(), 0);

  EXPECT_EQ(store.GetInt("CurrentLevel", -1), 1);
  EXPECT_EQ(store.GetInt("PlayerCash", -1), 150);
}

TEST_F(GateObjectsPlayTest, StandingWallsAreShotApartAndTheSquadRunsThrough) {
  store.SetInt("CurrentLevel", 4);  // the fifth level: walls stand on a coin toss
  const content::ContentLibrary lib = LibraryWith("level_wall.json");
  sr::Runtime rt(5);
  content::RegisterScenes(rt, lib);
  sr::LogCapture log;

  std::vector<WallSeen> walls;
  bool smashing = false;
  Play play;
  play.watch = [&](sr::Runtime& r) {
    const auto found = r.FindObjectsOfType<game::Wood_Wall>(/*includeInactive=*/true);
    if (walls.empty())
      for (auto* w : found) walls.push_back({w->gameObject().activeSelf(), false, false, w->Health()});
    for (std::size_t i = 0; i < found.size() && i < walls.size(); ++i) {
      walls[i].broken = walls[i].broken || found[i]->IsBroken();
      walls[i].pushedBack = walls[i].pushedBack || found[i]->HasPushedBack();
    }
    smashing = smashing || game::Game_Controller::Instance->gameState == game::GameState::WallSmashing;
  };
  const Outcome out = PlayLevel(rt, play);
  ASSERT_TRUE(out.passed);
  ASSERT_EQ(walls.size(), 4u);
  int present = 0;
  for (const WallSeen& w : walls) {
    EXPECT_FLOAT_EQ(w.startHealth, 3.0f);  // wall group 0 of the table, or the health given
    if (!w.present) continue;
    ++present;
    EXPECT_TRUE(w.broken);
    EXPECT_FALSE(w.pushedBack);  // shot down before the squad reached it
  }
  EXPECT_GE(present, 1);
  EXPECT_LE(present, 3);  // the coin really is tossed: with this seed some walls are missing
  EXPECT_TRUE(smashing);
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_EQ(store.GetInt("CurrentLevel", -1), 5);
}

TEST_F(GateObjectsPlayTest, TheLastMarkerOfTheBonusRunSetsWhatClaimPays) {
  const content::ContentLibrary lib = LibraryWith("level_bonus_run.json");
  sr::Runtime rt(7);
  content::RegisterScenes(rt, lib);
  sr::LogCapture log;

  int bonus = 0;
  std::string rewardText;
  int markers = 0;
  Play play;
  play.watch = [&](sr::Runtime& r) {
    auto* chooser = r.FindObjectOfType<game::BonusChooser>();
    ASSERT_NE(chooser, nullptr);
    bonus = chooser->Bonus;
    rewardText = chooser->Reward_Text ? chooser->Reward_Text->text : "";
    markers = static_cast<int>(r.FindObjectsOfType<game::BonusItem>(true).size());
  };
  const Outcome out = PlayLevel(rt, play);
  ASSERT_TRUE(out.passed);
  ASSERT_TRUE(out.reloaded);
  EXPECT_EQ(markers, 3);
  EXPECT_EQ(bonus, 3);  // 2, then 5, then 3: the latest marker wins
  EXPECT_EQ(rewardText, "450");
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_EQ(store.GetInt("PlayerCash", -1), 450);
  EXPECT_EQ(store.GetInt("CurrentLevel", -1), 1);
}

// The multiplier run as a bonus level ends it: blocks shot apart between the markers, then a block
// too strong to break, which the squad runs into. No new skin; Claim pays what the last marker set.
TEST_F(GateObjectsPlayTest, AMultiplierRunEndsAtTheBlockThatStandsAndClaimPaysTheLastMarker) {
  const content::ContentLibrary lib = LibraryWith("level_multiplier_run.json");
  sr::Runtime rt(9);
  content::RegisterScenes(rt, lib);
  sr::LogCapture log;
  int bonus = 0;
  bool smashing = false;
  Play play;
  play.watch = [&](sr::Runtime& r) {
    bonus = r.FindObjectOfType<game::BonusChooser>()->Bonus;
    smashing = smashing || game::Game_Controller::Instance->gameState == game::GameState::WallSmashing;
  };
  const Outcome out = PlayLevel(rt, play);
  ASSERT_TRUE(out.passed);
  ASSERT_TRUE(out.reloaded);
  EXPECT_TRUE(smashing);
  EXPECT_EQ(bonus, 3);
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_EQ(store.GetInt("CurrentSpider", 0), 0);  // ended by the block, not by the finish's new skin
  EXPECT_EQ(store.GetInt("CurrentLevel", -1), 1);
  EXPECT_GT(out.cashBeforeReward, 0);  // the broken blocks paid on the way
  EXPECT_EQ(store.GetInt("PlayerCash", -1), out.cashBeforeReward + 450);
}

TEST_F(GateObjectsPlayTest, NoThanksAfterABonusRunPaysThePlainReward) {
  const content::ContentLibrary lib = LibraryWith("level_bonus_run.json");
  sr::Runtime rt(7);
  content::RegisterScenes(rt, lib);
  Play play;
  play.claim = false;
  const Outcome out = PlayLevel(rt, play);
  ASSERT_TRUE(out.passed);
  EXPECT_EQ(store.GetInt("PlayerCash", -1), 150);
}

}  // namespace
