// Game_Controller: state changes, the two latches and the level reports.
// The reports read the stored level number after the state's handlers have run, so a pass is
// reported with the number the level advance has already raised (a pass of stored level 0 is
// reported as level 2).
#include "game/core/game_controller.h"

#include <string>

#include "game/core/pp.h"
#include "game/services/analytics_connection.h"
#include "game/services/analytics_mediator.h"
#include "game/services/mediation_manager.h"

namespace game {

namespace {

void SendDesignEvent(const char* prefix, int n) {
  if (!AnalyticsMediator::instance) return;
  AnalyticsMediator::instance->LogDesign_Event(prefix + std::to_string(n), static_cast<float>(n));
}

}  // namespace

void Game_Controller::Awake() {
  Instance = this;
  changeGameState.Add(this, [this](GameState state) { ChangeGameState(state); });
}

void Game_Controller::Start() {
  if (MediationManager::instance) MediationManager::instance->ShowBannerAd();
  if (changeGameState.Count() > 0) changeGameState(GameState::Home);
}

void Game_Controller::OnDisable() { ClearSubscriptions(); }

void Game_Controller::OnDestroy() {
  ClearSubscriptions();
  if (Instance == this) Instance = nullptr;
}

void Game_Controller::ClearSubscriptions() {
  changeGameState.Clear();
  OnHome.Clear();
  OnWallSmashing.Clear();
  OnMissionStart.Clear();
  OnMissionPass.Clear();
  OnMissionFail.Clear();
}

void Game_Controller::ChangeGameState(GameState state) {
  gameState = state;
  switch (state) {
    case GameState::Home:
      OnHome();
      break;
    case GameState::WallSmashing:
      OnWallSmashing();
      break;
    case GameState::MissionStart:
      OnMissionStart();
      Analytics_Start(PP::CurrentLevelNumber());
      break;
    case GameState::MissionPass:
      if (isMissionPass_) return;
      // Latched before the raise, so a pass asked for from inside a pass handler counts as a second.
      isMissionPass_ = true;
      OnMissionPass();
      Analytics_Pass(PP::CurrentLevelNumber());
      break;
    case GameState::MissionFail:
      if (isMissionFail) return;
      OnMissionFail();
      Analytics_Fail(PP::CurrentLevelNumber());
      isMissionFail = true;
      break;
    case GameState::NewSkin:
      OnNewSkin();
      break;
  }
}

void Game_Controller::Analytics_Start(int Level) {
  const int n = Level + 1;
  SendDesignEvent("LevelStart", n);
  if (AnalyticsConnection::instance) AnalyticsConnection::instance->LevelStarted(n);
}

void Game_Controller::Analytics_Pass(int Level) {
  const int n = Level + 1;
  SendDesignEvent("LevelComplete", n);
  if (AnalyticsConnection::instance) AnalyticsConnection::instance->LevelComplete(n);
}

void Game_Controller::Analytics_Fail(int Level) {
  const int n = Level + 1;
  SendDesignEvent("LevelFail", n);
  if (AnalyticsConnection::instance) AnalyticsConnection::instance->LevelFail(n);
}

}  // namespace game
