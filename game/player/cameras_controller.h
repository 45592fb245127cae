// Cameras_Controller: keeps exactly one of the four camera rigs active (home, runner, merge grid,
// wall smashing), switching on the game's states and the merge-area events. Pass, fail and the
// new-skin state leave the last switch in place.
// Guarantees: each switch writes all four rigs, in the order runner, grid, wall smashing, home; the
// grid rig is aimed at the registered grid area (at start, and on entering a merge area) only when
// one is registered; otherwise it keeps the targets it had.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/core/execution_order.h"

namespace game {

class Cameras_Controller : public sr::Component {
 public:
  // Set in the scene.
  sr::Ref<sr::GameObject> HomeCamera;
  sr::Ref<sr::GameObject> RunnerCam;
  sr::Ref<sr::GameObject> GridAreaCam;  // carries a VirtualCamera with follow and look-at targets
  sr::Ref<sr::GameObject> WallSmashingCam;

  int ExecutionOrder() const override { return order::Cameras_Controller; }
  void Start() override;

  void ActivateCamera(bool Runner, bool Grid, bool WallSmashing, bool Home);
  // Aims the grid rig at the registered grid area; nothing when none is registered.
  void SetGridAreaCam();
  void SetGridAreaCam(sr::Transform* gridArea);

  void OnHome() { ActivateCamera(false, false, false, true); }
  void OnMissionStart() { ActivateCamera(true, false, false, false); }
  // Aims the grid rig at the registered grid, then makes it the active one.
  void OnEnterMergeArea();
  void OnExitMergeArea() { ActivateCamera(true, false, false, false); }
  void OnWallSmashing() { ActivateCamera(false, false, true, false); }
};

}  // namespace game
