// Camera rigs. All follow the squad's root. The home, runner and wall-smashing rigs turn with the
// squad's heading (offsets: +Z ahead of the squad, so "behind" is -Z), so on a curving path they stay
// behind it looking along the road. The grid rig keeps world offsets: Cameras_Controller aims it at
// the grid area, which has no heading of its own.
#include "content/camera_rig_builder.h"

#include "engine/render/camera.h"

namespace content {

namespace {

sr::GameObject& Rig(sr::Runtime& rt, sr::Transform& parent, const char* name, sr::Transform& target, glm::vec3 offset,
                    glm::vec3 lookAtOffset, float fov, float damping,
                    sr::VirtualCamera::OffsetSpace space = sr::VirtualCamera::OffsetSpace::FollowHeading) {
  auto& go = rt.CreateGameObject(name, &parent);
  auto& vc = go.AddComponent<sr::VirtualCamera>();
  vc.follow = &target;
  vc.lookAt = &target;
  vc.offset = offset;
  vc.lookAtOffset = lookAtOffset;
  vc.fieldOfView = fov;
  vc.followDamping = damping;
  vc.offsetSpace = space;
  return go;
}

}  // namespace

CameraRigs BuildCameraRigs(sr::Runtime& rt, sr::Transform& squadRoot) {
  CameraRigs r;
  auto& cameras = rt.CreateGameObject("Cameras");
  r.camera = &rt.CreateGameObject("Main_Camera", &cameras.transform());
  auto& eye = r.camera->AddComponent<sr::Camera>();
  eye.blendSeconds = 0.6f;

  // Home: close behind and above the leader, so the player sees the insect they will run with.
  r.home = &Rig(rt, cameras.transform(), "HomeCamera", squadRoot, {0.0f, 3.2f, -4.6f}, {0.0f, 0.2f, 1.2f}, 55.0f, 0.0f);
  // Runner: higher and further back, looking well ahead down the road at what is coming.
  r.runner = &Rig(rt, cameras.transform(), "RunnerCam", squadRoot, {0.0f, 5.6f, -7.2f}, {0.0f, 0.0f, 7.0f}, 60.0f, 0.1f);
  // Grid: nearly top-down over the grid area (aimed there when the squad reaches it), a little to
  // the side of the pen where captured insects wait, so the cells and the pen are both in view.
  r.grid = &Rig(rt, cameras.transform(), "GridAreaCam", squadRoot, {1.2f, 10.0f, 6.0f}, {1.2f, 0.0f, -1.3f}, 60.0f, 0.0f,
                sr::VirtualCamera::OffsetSpace::World);
  // Wall smashing: pulled back and up, so the whole stack of walls ahead is readable.
  r.wallSmashing =
      &Rig(rt, cameras.transform(), "WallSmashingCam", squadRoot, {0.0f, 10.0f, -13.0f}, {0.0f, 0.0f, 12.0f}, 62.0f, 0.1f);
  r.runner->SetActive(false);
  r.grid->SetActive(false);
  r.wallSmashing->SetActive(false);

  auto& cc = cameras.AddComponent<game::Cameras_Controller>();
  cc.HomeCamera = r.home;
  cc.RunnerCam = r.runner;
  cc.GridAreaCam = r.grid;
  cc.WallSmashingCam = r.wallSmashing;
  r.controller = &cc;
  return r;
}

}  // namespace content
