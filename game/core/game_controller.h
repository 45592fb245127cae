// Game_Controller: the level's state machine. Every other component asks for a state through
// `changeGameState`; the controller records it and raises that state's one event, then reports start,
// pass and fail to the analytics services that are present.
// Guarantees: handlers run in the order they were added, nested requests complete inside the outer
// raise; the first MissionFail and the first MissionPass of a scene act, later ones are recorded only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/core/execution_order.h"
#include "game/core/game_state.h"

namespace game {

class Game_Controller : public sr::Component {
 public:
  // The scene's controller, from its Awake to its destruction.
  inline static Game_Controller* Instance = nullptr;

  // The state last asked for, written before anything else (also for a request that is then ignored).
  GameState gameState = GameState::Home;

  // The one entry point for state requests; holds ChangeGameState of this object from Awake on.
  sr::Event<GameState> changeGameState;

  sr::Event<> OnHome;
  sr::Event<> OnMissionStart;
  sr::Event<> OnWallSmashing;
  sr::Event<> OnMissionPass;
  sr::Event<> OnMissionFail;
  sr::Event<> OnNewSkin;

  int ExecutionOrder() const override { return order::Game_Controller; }
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  void ChangeGameState(GameState state);

  // Level reports; Level is the stored level number (counted from 0).
  void Analytics_Start(int Level);
  void Analytics_Pass(int Level);
  void Analytics_Fail(int Level);

 private:
  void ClearSubscriptions();

  bool isMissionFail = false;
  // A level is passed once. Several squad colliders can reach a finish or a block in the same physics
  // step, and each contact asks for the pass; without this latch the level advance, the pass panel,
  // the interstitial count and the report would all run once per contact.
  bool isMissionPass_ = false;
};

}  // namespace game
