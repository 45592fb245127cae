// The game scene's eye and its four rigs (home, runner, merge grid, wall smashing) with the
// Cameras_Controller that switches them. Levels run towards -Z; the rigs that turn with the squad give
// their offsets in its heading (+Z ahead), the grid rig in world space.
// The home rig starts active, the others inactive, as the scene is saved.
#pragma once

#include "engine/core/runtime.h"
#include "game/player/cameras_controller.h"

namespace content {

struct CameraRigs {
  sr::GameObject* camera = nullptr;  // "Main_Camera": the one sr::Camera
  sr::GameObject* home = nullptr;
  sr::GameObject* runner = nullptr;
  sr::GameObject* grid = nullptr;
  sr::GameObject* wallSmashing = nullptr;
  game::Cameras_Controller* controller = nullptr;
};

// `squadRoot` is the root the path mover carries (the rigs follow it, so the road stays centred and
// steering shows as the squad moving across it).
CameraRigs BuildCameraRigs(sr::Runtime& runtime, sr::Transform& squadRoot);

}  // namespace content
