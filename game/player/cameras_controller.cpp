// Cameras_Controller: subscriptions and the grid rig's targets.
#include "game/player/cameras_controller.h"

#include "engine/render/camera.h"
#include "game/core/game_controller.h"
#include "game/core/global_events.h"
#include "game/core/reference_manager.h"

#if __has_include("game/level/grid_area_manager.h")
#include "game/level/grid_area_manager.h"
#define SQUADRUN_HAS_GRID_AREA 1
#endif

namespace game {

namespace {

// The grid area registered as the scene's current one, if any.
sr::Transform* RegisteredGridArea() {
#ifdef SQUADRUN_HAS_GRID_AREA
  if (Grid_Area_Manager::Instance) return &Grid_Area_Manager::Instance->transform();
#endif
  return nullptr;
}

void SetActive(const sr::Ref<sr::GameObject>& camera, bool on) {
  if (camera) camera->SetActive(on);
}

}  // namespace

void Cameras_Controller::Start() {
  if (Game_Controller* gc = Game_Controller::Instance) {
    gc->OnHome.Add([this] { OnHome(); });
    gc->OnMissionStart.Add([this] { OnMissionStart(); });
  }
  if (Reference_Manager::instance && Reference_Manager::instance->Global_Events) {
    Global_Events& hub = *Reference_Manager::instance->Global_Events;
    hub.OnEnterMergeArea.Add([this](glm::vec3) { OnEnterMergeArea(); });
    hub.OnExitMergeArea.Add([this] { OnExitMergeArea(); });
  }
  if (Game_Controller* gc = Game_Controller::Instance) gc->OnWallSmashing.Add([this] { OnWallSmashing(); });
  SetGridAreaCam();
}

void Cameras_Controller::ActivateCamera(bool Runner, bool Grid, bool WallSmashing, bool Home) {
  SetActive(RunnerCam, Runner);
  SetActive(GridAreaCam, Grid);
  SetActive(WallSmashingCam, WallSmashing);
  SetActive(HomeCamera, Home);
}

void Cameras_Controller::SetGridAreaCam() { SetGridAreaCam(RegisteredGridArea()); }

void Cameras_Controller::SetGridAreaCam(sr::Transform* gridArea) {
  if (!GridAreaCam || !gridArea) return;
  auto* rig = GridAreaCam->GetComponent<sr::VirtualCamera>();
  if (!rig) return;
  rig->follow = gridArea;
  rig->lookAt = gridArea;
}

}  // namespace game
