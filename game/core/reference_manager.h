// Reference_Manager: the scene's directory of the hub objects, set in the scene.
// Guarantees: `instance` is set in Awake (before any other game component's Awake) and cleared when
// it is destroyed; the references read as empty once their targets are gone.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/execution_order.h"
#include "game/core/game_controller.h"
#include "game/core/global_events.h"
#include "game/core/level_manager.h"

namespace game {

class UI_Manager;  // game/ui/ui_manager.h; include it to use the reference

class Reference_Manager : public sr::Component {
 public:
  inline static Reference_Manager* instance = nullptr;

  // Set in the scene. Other components read Global_Events and Level_Manager; the state machine is
  // always reached through Game_Controller::Instance.
  sr::Ref<game::Game_Controller> Game_Controller;
  sr::Ref<game::UI_Manager> UI_Manager;
  sr::Ref<game::Global_Events> Global_Events;
  sr::Ref<game::Level_Manager> Level_Manager;

  int ExecutionOrder() const override { return order::Reference_Manager; }
  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};

}  // namespace game
