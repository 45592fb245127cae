// Level_Manager: which template a stored level plays, the repeating phase, the progress advance, the
// one-second held reload on the real clock, and stored values that give no template.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/execution_order.h"
#include "game_scene_fixture.h"

namespace {

using namespace gametest;
using game::GameState;

class LevelManagerTest : public GameScene {
 protected:
  std::string PlacedLevel() {
    sr::GameObject* level = levelManager().currentLevel();
    return level ? level->name : std::string("<none>");
  }
};

struct TemplateCase {
  int storedLevel;
  int repeating;
  int templateIndex;
};

class TemplateChoiceTest : public LevelManagerTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateChoiceTest, StoredLevelPlaysItsTemplate) {
  const TemplateCase c = GetParam();
  store.SetInt("CurrentLevel", c.storedLevel);
  store.SetInt("IsGameRepeating", c.repeating);
  sr::LogCapture log;
  Load();
  EXPECT_EQ(PlacedLevel(), LevelName(c.templateIndex));
  EXPECT_EQ(levelManager().currentLevelIndex(), c.templateIndex);
  EXPECT_EQ(levelManager().currentLevel()->transform().parent(), levelManager().Levels_Transform.Get());
  EXPECT_EQ(log.ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, TemplateChoiceTest,
                         ::testing::Values(TemplateCase{0, 0, 0}, TemplateCase{1, 0, 1}, TemplateCase{7, 0, 7},
                                           TemplateCase{15, 0, 15},
                                           // repeating phase: 8..15 for ever
                                           TemplateCase{16, 1, 8}, TemplateCase{17, 1, 9}, TemplateCase{23, 1, 15},
                                           TemplateCase{24, 1, 8}, TemplateCase{31, 1, 15}, TemplateCase{1000, 1, 8},
                                           // an old save past the list without the flag: plain modulo
                                           TemplateCase{16, 0, 0}, TemplateCase{21, 0, 5}));

TEST_F(LevelManagerTest, LevelIsPlacedBeforeTheSquadLooksForItsPath) {
  std::string seenBySquad = "<nothing>";
  extra = [&](sr::Runtime& r) {
    // Created before the level manager's object would be in a real scene file: order decides.
    r.CreateGameObject("Squad").AddComponent<Probe>(game::order::Character_Controller, nullptr, [&](Probe&) {
      const auto& children = game::Reference_Manager::instance->Level_Manager->Levels_Transform->children();
      seenBySquad = children.empty() ? "<empty>" : children.front()->gameObject().name;
    });
  };
  store.SetInt("CurrentLevel", 3);
  Load();
  EXPECT_EQ(seenBySquad, LevelName(3));
}

TEST_F(LevelManagerTest, PassAdvancesTheProgressAndFailChangesNothing) {
  store.SetInt("CurrentLevel", 4);
  store.SetInt("PlayerCurrentFailedAttempts", 2);
  Load();
  Ask(GameState::MissionFail);
  EXPECT_EQ(game::PP::CurrentLevelNumber(), 4);
  EXPECT_EQ(game::PP::PlayerFailedAttempts(), 2);
  Ask(GameState::MissionPass);
  EXPECT_EQ(game::PP::CurrentLevelNumber(), 5);
  EXPECT_EQ(game::PP::PlayerFailedAttempts(), 3);
  EXPECT_EQ(game::PP::IsGameRepeating(), 0);
  EXPECT_EQ(PlacedLevel(), LevelName(4));  // the placed level changes only on reload
}

TEST_F(LevelManagerTest, PassingTheLastTemplateStartsTheRepeatingPhase) {
  store.SetInt("CurrentLevel", 15);
  Load();
  Ask(GameState::MissionPass);
  EXPECT_EQ(game::PP::CurrentLevelNumber(), 16);
  EXPECT_EQ(game::PP::IsGameRepeating(), 1);
  levelManager().ReloadLevel();
  Steps(62);
  EXPECT_EQ(PlacedLevel(), LevelName(8));
  // and on: 16 -> 17 plays template 9
  Ask(GameState::MissionPass);
  levelManager().ReloadLevel();
  Steps(62);
  EXPECT_EQ(PlacedLevel(), LevelName(9));
  EXPECT_EQ(game::PP::IsGameRepeating(), 1);
}

TEST_F(LevelManagerTest, ReloadHoldsOneSecondOfRealTimeEvenWhenGameTimeStands) {
  Load();
  const int loads = rt.sceneLoadCount();
  Ask(GameState::MissionPass);
  rt.time().timeScale = 0.0f;
  const double gameTime = rt.time().time;
  levelManager().ReloadLevel();
  Steps(30);
  ASSERT_EQ(rt.sceneLoadCount(), loads);
  levelManager().ReloadLevel();  // a second request during the hold neither restarts nor repeats it
  Steps(24);                     // 0.9 s
  EXPECT_EQ(rt.sceneLoadCount(), loads);
  EXPECT_EQ(game::Game_Controller::Instance->gameState, GameState::MissionPass);  // the pass screen stays
  Steps(8);  // past 1 s
  EXPECT_EQ(rt.sceneLoadCount(), loads + 1);
  EXPECT_EQ(PlacedLevel(), LevelName(1));
  Steps(120);
  EXPECT_EQ(rt.sceneLoadCount(), loads + 1);
  EXPECT_EQ(rt.time().time, gameTime);  // no game time passed during the hold
}

struct ClampCase {
  int storedLevel;
  int repeating;
  int templates;
  int placedIndex;  // -1: none
};

class TemplateClampTest : public LevelManagerTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(TemplateClampTest, NoTemplateForTheStoredLevelIsClampedWithOneErrorLine) {
  const ClampCase c = GetParam();
  store.SetInt("CurrentLevel", c.storedLevel);
  store.SetInt("IsGameRepeating", c.repeating);
  templateCount = c.templates;
  sr::LogCapture log;
  Load();
  EXPECT_EQ(levelManager().currentLevelIndex(), c.placedIndex);
  EXPECT_EQ(PlacedLevel(), c.placedIndex < 0 ? std::string("<none>") : LevelName(c.placedIndex));
  EXPECT_EQ(log.ErrorCount(), 1);
  // The level still plays to its end.
  Ask(GameState::MissionStart);
  Ask(GameState::MissionPass);
  EXPECT_EQ(game::PP::CurrentLevelNumber(), c.storedLevel + 1);
}

INSTANTIATE_TEST_SUITE_P(BadSaves, TemplateClampTest,
                         ::testing::Values(ClampCase{-3, 0, 16, 0},   // tampered negative number
                                           ClampCase{-1, 0, 16, 0},
                                           ClampCase{23, 1, 10, 9},   // too few templates to repeat
                                           ClampCase{16, 1, 8, 7},
                                           ClampCase{0, 0, 0, -1}));  // no templates at all

}  // namespace
