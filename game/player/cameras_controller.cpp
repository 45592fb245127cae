// Cameras_Controller: subscriptions and the grid rig's targets.
#include "game/player/cameras_controller.h"

#include "engine/render/camera.h"
#include "game/core/game_controller.h"
#include "game/core/global_events.h"
#include "game/core/reference_manager.h"
#include "game/level/grid_area_manager.h"

namespace game {

// Each source is checked on its own, so a missing hub costs only the merge-area switches. The grid
// rig is aimed here as well, so it has targets before the first merge area is entered.
void Cameras_Controller::Start() {
  if (Game_Controller* gc = Game_Controller::Instance) {
    gc->OnHome.Add(this, [this] { OnHome(); });
    gc->OnMissionStart.Add(this, [this] { OnMissionStart(); });
  }
  if (Reference_Manager::instance && Reference_Manager::instance->Global_Events) {
    Global_Events& hub = *Reference_Manager::instance->Global_Events;
    hub.OnEnterMergeArea.Add(this, [this](glm::vec3) { OnEnterMergeArea(); });
    hub.OnExitMergeArea.Add(this, [this] { OnExitMergeArea(); });
  }
  if (Game_Controller* gc = Game_Controller::Instance) gc->OnWallSmashing.Add(this, [this] { OnWallSmashing(); });
  SetGridAreaCam();
}

// Every rig is written on each call, which is how the previously active one gets switched off;
// callers pass true for exactly one.
void Cameras_Controller::ActivateCamera(bool Runner, bool Grid, bool WallSmashing, bool Home) {
  SetActive(RunnerCam, Runner);
  SetActive(GridAreaCam, Grid);
  SetActive(WallSmashingCam, WallSmashing);
  SetActive(HomeCamera, Home);
}

void Cameras_Controller::SetGridAreaCam() {
  // Without a registered grid the rig is left untouched, not cleared.
  if (Grid_Area_Manager* grid = Grid_Area_Manager::Instance) SetGridAreaCam(&grid->transform());
}

void Cameras_Controller::OnEnterMergeArea() {
  // The grid the squad has reached is the registered one: the rig frames it, a second grid too.
  SetGridAreaCam();
  // Switched on after aiming, so the rig does not go live on the targets of an earlier grid.
  ActivateCamera(false, true, false, false);
}

void Cameras_Controller::SetGridAreaCam(sr::Transform* gridArea) {
  // A missing rig object, target or VirtualCamera ends the call before either target is written,
  // so follow and lookAt change together.
  if (!GridAreaCam || !gridArea) return;
  auto* rig = GridAreaCam->GetComponent<sr::VirtualCamera>();
  if (!rig) return;
  rig->follow = gridArea;
  rig->lookAt = gridArea;
}

}  // namespace game
