// The state machine: the first Home, handler order and nested requests, the fail and pass latches,
// the level reports and the controller's end of life.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/core/execution_order.h"
#include "game/services/analytics_connection.h"
#include "game/services/analytics_mediator.h"
#include "game/services/mediation_manager.h"
#include "game_scene_fixture.h"

namespace {

using namespace gametest;
using game::GameState;

// Service components that record what the game hands them. They register the way the real services
// do: at creation, until destroyed.
struct RecordingConnection : game::AnalyticsConnection {
  Journal* journal = nullptr;
  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void LevelStarted(int n) override { journal->push_back("LevelStarted " + std::to_string(n)); }
  void LevelComplete(int n) override { journal->push_back("LevelComplete " + std::to_string(n)); }
  void LevelFail(int n) override { journal->push_back("LevelFail " + std::to_string(n)); }
};

struct RecordingMediator : game::AnalyticsMediator {
  Journal* journal = nullptr;
  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void LogDesign_Event(std::string_view info, float value) override {
    journal->push_back("design " + std::string(info) + " " + std::to_string(value));
  }
};

struct RecordingAds : game::MediationManager {
  Journal* journal = nullptr;
  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void ShowBannerAd() override { journal->push_back("banner"); }
  void ShowInteresAd() override { journal->push_back("interstitial"); }
  bool IsRewardedAdReady() const override { return false; }
  void ShowRewardedAd(std::function<void()>) override { journal->push_back("rewarded"); }
};

class GameControllerTest : public GameScene {
 protected:
  Journal j;

  // Records every raise of the six state events, subscribed at the given order.
  void AddStateRecorder(int order = game::order::Default, const std::string& label = "") {
    auto prev = extra;
    extra = [this, prev, order, label](sr::Runtime& r) {
      if (prev) prev(r);
      r.CreateGameObject("recorder" + label).AddComponent<Probe>(order, [this, label](Probe&) {
        auto& gc = *game::Game_Controller::Instance;
        gc.OnHome.AddUnowned([this, label] { j.push_back(label + "Home"); });
        gc.OnMissionStart.AddUnowned([this, label] { j.push_back(label + "MissionStart"); });
        gc.OnWallSmashing.AddUnowned([this, label] { j.push_back(label + "WallSmashing"); });
        gc.OnMissionPass.AddUnowned([this, label] { j.push_back(label + "MissionPass"); });
        gc.OnMissionFail.AddUnowned([this, label] { j.push_back(label + "MissionFail"); });
        gc.OnNewSkin.AddUnowned([this, label] { j.push_back(label + "NewSkin"); });
      });
    };
  }
  void AddServices() {
    auto prev = extra;
    extra = [this, prev](sr::Runtime& r) {
      if (prev) prev(r);
      auto& go = r.CreateGameObject("services");
      go.AddComponent<RecordingAds>().journal = &j;
      go.AddComponent<RecordingConnection>().journal = &j;
      go.AddComponent<RecordingMediator>().journal = &j;
    };
  }
};

TEST_F(GameControllerTest, FirstHomeReachesEverySubscriberInTheOrderOfTheEventMap) {
  const std::vector<std::pair<std::string, int>> subscribers = {
      {"Upgrade_Manager", game::order::Upgrade_Manager},   // created first on purpose: order decides
      {"Shooting_Mechanic", game::order::Shooting_Mechanic},
      {"Character_Controller", game::order::Character_Controller},
      {"UI_Manager", game::order::UI_Manager},
      {"Level_Content", game::order::Default},
      {"Main_Canvas_Controller", game::order::Main_Canvas_Controller},
      {"Cameras_Controller", game::order::Cameras_Controller},
  };
  for (const auto& [name, order] : subscribers) AddStateRecorder(order, name + ".");
  AddServices();
  Load();
  EXPECT_EQ(j, (Journal{"banner", "Cameras_Controller.Home", "Main_Canvas_Controller.Home", "UI_Manager.Home",
                        "Character_Controller.Home", "Shooting_Mechanic.Home", "Upgrade_Manager.Home",
                        "Level_Content.Home"}));
  EXPECT_EQ(controller().gameState, GameState::Home);
}

TEST_F(GameControllerTest, NestedRequestCompletesInsideTheOuterRaise) {
  // A NewSkin handler that asks for the pass at once (no skin left): the pass handlers run inside
  // the NewSkin raise, the later NewSkin handlers after them, and the state ends as MissionPass.
  extra = [this](sr::Runtime& r) {
    r.CreateGameObject("ui").AddComponent<Probe>(game::order::UI_Manager, [this](Probe&) {
      auto& gc = *game::Game_Controller::Instance;
      gc.OnNewSkin.AddUnowned([this, &gc] {
        j.push_back("ui.NewSkin");
        gc.changeGameState(GameState::MissionPass);
        j.push_back("ui.NewSkin.after");
      });
      gc.OnMissionPass.AddUnowned([this] { j.push_back("ui.MissionPass"); });
    });
    r.CreateGameObject("squad").AddComponent<Probe>(game::order::Character_Controller, [this](Probe&) {
      auto& gc = *game::Game_Controller::Instance;
      gc.OnNewSkin.AddUnowned([this] { j.push_back("squad.NewSkin"); });
      gc.OnMissionPass.AddUnowned([this] { j.push_back("squad.MissionPass"); });
    });
  };
  Load();
  Ask(GameState::NewSkin);
  EXPECT_EQ(j, (Journal{"ui.NewSkin", "ui.MissionPass", "squad.MissionPass", "ui.NewSkin.after", "squad.NewSkin"}));
  EXPECT_EQ(controller().gameState, GameState::MissionPass);
  EXPECT_EQ(game::PP::CurrentLevelNumber(), 1);  // Level_Manager's pass handler ran inside too
}

TEST_F(GameControllerTest, OnlyTheFirstFailActsButEveryRequestIsRecorded) {
  AddStateRecorder();
  AddServices();
  Load();
  j.clear();
  Ask(GameState::MissionFail);
  Ask(GameState::Home);
  Ask(GameState::MissionFail);
  EXPECT_EQ(controller().gameState, GameState::MissionFail);
  EXPECT_EQ(j, (Journal{"MissionFail", "design LevelFail1 1.000000", "LevelFail 1", "Home"}));
  // A pass after a fail is not blocked.
  Ask(GameState::MissionPass);
  EXPECT_EQ(j.back(), "LevelComplete 2");
  EXPECT_EQ(game::PP::CurrentLevelNumber(), 1);
}

TEST_F(GameControllerTest, ReportsUseThePlayersLevelNumberReadAfterTheHandlers) {
  AddServices();
  Load();
  j.clear();
  Ask(GameState::MissionStart);
  Ask(GameState::MissionStart);  // start has no latch
  Ask(GameState::MissionPass);
  // Stored level 0 starts as level 1; the level advance runs as a pass handler before the report,
  // so the pass of that level is reported as level 2.
  EXPECT_EQ(j, (Journal{"design LevelStart1 1.000000", "LevelStarted 1", "design LevelStart1 1.000000",
                        "LevelStarted 1", "design LevelComplete2 2.000000", "LevelComplete 2"}));
}

TEST_F(GameControllerTest, ReportsOfALaterLevel) {
  store.SetInt("CurrentLevel", 6);
  AddServices();
  Load();
  j.clear();
  Ask(GameState::MissionStart);
  Ask(GameState::MissionFail);
  EXPECT_EQ(j, (Journal{"design LevelStart7 7.000000", "LevelStarted 7", "design LevelFail7 7.000000", "LevelFail 7"}));
}

TEST_F(GameControllerTest, SeveralPassRequestsInOneLevelAdvanceAndReportOnce) {
  AddStateRecorder();
  AddServices();
  Load();
  j.clear();
  // Three squad colliders reach the finish block in the same step.
  for (int i = 0; i < 3; ++i) Ask(GameState::MissionPass);
  EXPECT_EQ(j, (Journal{"MissionPass", "design LevelComplete2 2.000000", "LevelComplete 2"}));
  EXPECT_EQ(game::PP::CurrentLevelNumber(), 1);
  EXPECT_EQ(game::PP::PlayerFailedAttempts(), 1);
  EXPECT_EQ(controller().gameState, GameState::MissionPass);
}

TEST_F(GameControllerTest, StatesWithoutLatchRaiseEveryTime) {
  AddStateRecorder();
  Load();  // no services: their reports are skipped
  j.clear();
  for (GameState s : {GameState::WallSmashing, GameState::WallSmashing, GameState::NewSkin, GameState::NewSkin,
                      GameState::Home})
    Ask(s);
  EXPECT_EQ(j, (Journal{"WallSmashing", "WallSmashing", "NewSkin", "NewSkin", "Home"}));
}

TEST_F(GameControllerTest, AValueOutsideTheStatesIsOnlyRecorded) {
  AddStateRecorder();
  AddServices();
  Load();
  j.clear();
  Ask(static_cast<GameState>(9));
  EXPECT_EQ(static_cast<int>(controller().gameState), 9);
  EXPECT_TRUE(j.empty());
}

TEST_F(GameControllerTest, DeactivatedControllerIgnoresRequestsAndReloadGivesAFreshOne) {
  AddStateRecorder();
  Load();
  game::Game_Controller* first = &controller();
  sr::Ref<game::Game_Controller> firstRef(first);
  first->gameObject().SetActive(false);
  j.clear();
  first->changeGameState(GameState::MissionStart);
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(first->changeGameState.Count(), 0u);

  // A reload builds a new controller: fresh subscriber lists, a cleared latch, a new first Home.
  levelManager().ReloadLevel();
  Steps(61);
  ASSERT_NE(game::Game_Controller::Instance, nullptr);
  ASSERT_FALSE(firstRef) << "the old controller is gone";
  ASSERT_EQ(j, (Journal{"Home"}));
  Ask(GameState::MissionFail);
  EXPECT_EQ(j.back(), "MissionFail");
}

TEST_F(GameControllerTest, InstanceIsClearedWhenTheSceneIsDestroyed) {
  {
    sr::Runtime local;
    auto& gc = local.CreateGameObject("gc").AddComponent<game::Game_Controller>();
    EXPECT_EQ(game::Game_Controller::Instance, &gc);
    EXPECT_EQ(gc.changeGameState.Count(), 1u);
  }
  EXPECT_EQ(game::Game_Controller::Instance, nullptr);
}

TEST_F(GameControllerTest, MergeAreaReachesTheSquadBeforeTheShooter) {
  // The squad switches to idle only while the shooter still says the mission runs; the shooter's
  // own handler clears that. With the fixed orders the squad sees it set, whatever the creation order.
  bool isMissionStarted = true;
  bool squadSawRunning = false;
  glm::vec3 squadGot{0.0f};
  extra = [&](sr::Runtime& r) {
    r.CreateGameObject("shooter").AddComponent<Probe>(game::order::Shooting_Mechanic, [&](Probe&) {
      game::Reference_Manager::instance->Global_Events->OnEnterMergeArea.AddUnowned([&](glm::vec3) {
        j.push_back("shooter");
        isMissionStarted = false;
      });
    });
    r.CreateGameObject("squad").AddComponent<Probe>(game::order::Character_Controller, [&](Probe&) {
      game::Reference_Manager::instance->Global_Events->OnEnterMergeArea.AddUnowned([&](glm::vec3 pos) {
        j.push_back("squad");
        squadSawRunning = isMissionStarted;
        squadGot = pos;
      });
    });
    r.CreateGameObject("cameras").AddComponent<Probe>(game::order::Cameras_Controller, [&](Probe&) {
      game::Reference_Manager::instance->Global_Events->OnEnterMergeArea.AddUnowned([&](glm::vec3) { j.push_back("cameras"); });
    });
  };
  Load();
  hub().EnterMergeArea({1.0f, 0.0f, 42.0f});
  EXPECT_EQ(j, (Journal{"cameras", "squad", "shooter"}));
  EXPECT_TRUE(squadSawRunning);
  EXPECT_EQ(squadGot, glm::vec3(1.0f, 0.0f, 42.0f));
}

TEST_F(GameControllerTest, HubEventsWithoutHandlersDoNothing) {
  Load();
  hub().NewSpiderAdded();
  hub().EnterMergeArea({});
  hub().ExitMergeArea();
  hub().EnterMergeGate();
  int upgrades = 0;
  hub().OnCharacterUpgrade.AddUnowned([&] { ++upgrades; });
  hub().CharacterUpgrade();
  hub().CharacterUpgrade();
  EXPECT_EQ(upgrades, 2);
}

}  // namespace
