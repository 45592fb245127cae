// Main_Canvas_Controller: a plain panel switch for a canvas that follows the game state at once:
// home, in-level, mission failed, mission passed, each shown alone, with no delays or sounds.
// Guarantees: it subscribes before the first Home (see execution_order.h) and never unsubscribes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/core/execution_order.h"

namespace game {

class Main_Canvas_Controller : public sr::Component {
 public:
  // Set in the scene.
  sr::Ref<sr::GameObject> Panel_Home;
  sr::Ref<sr::GameObject> Panel_Gameplay;
  sr::Ref<sr::GameObject> Panel_MissionPassed;
  sr::Ref<sr::GameObject> Panel_MissionFail;

  int ExecutionOrder() const override { return order::Main_Canvas_Controller; }
  void Start() override;

  void ActivatePanel(bool Home, bool Gameplay, bool MissionPass, bool MissionFail);
  void OnHome() { ActivatePanel(true, false, false, false); }
  void OnMissionStart() { ActivatePanel(false, true, false, false); }
  void OnMissionFail() { ActivatePanel(false, false, false, true); }
  void OnMissionPass() { ActivatePanel(false, false, true, false); }
};

}  // namespace game
