// CameraRig: turns the scene's Camera and VirtualCameras into the view of this frame.
// The live rig is the active, enabled VirtualCamera with the highest priority (ties: the one made
// last). It stands at follow + offset (or at its own transform) and looks at lookAt + lookAtOffset
// (or along its own rotation); with OffsetSpace::FollowHeading both offsets turn with follow's heading
// (a path that curves turns the rig with the squad). When the live rig changes, the view blends from where it was to the
// new rig over Camera::blendSeconds, eased in and out. Without any rig the Camera's own transform
// is the view. The rig only reads the scene; its blend and damping state is its own.
// Convention: +X right, +Y up, +Z forward; the view looks along its rotation's +Z.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"

namespace sr {
class Runtime;
class Camera;
class VirtualCamera;
}  // namespace sr

namespace sr::gl {

struct ViewPose {
  glm::vec3 position{0.0f, 8.0f, -10.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;  // vertical, degrees
  float orthoHeight = 0.0f;   // > 0: an orthographic view this many world units tall (maps)
};

// A rotation whose +Z points along `forward` with +Y as close to `up` as it can be.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = {0.0f, 1.0f, 0.0f});

// View matrix for a pose: camera right to +x, up to +y, forward to +z (left-handed eye space).
glm::mat4 ViewMatrix(const ViewPose& pose);
glm::mat4 ProjectionMatrix(const ViewPose& pose, float aspect, float nearClip, float farClip);

class CameraRig {
 public:
  // Advances blends and damping by realDt seconds and returns the view of this frame.
  ViewPose Update(Runtime& runtime, float realDt);

  const VirtualCamera* live() const { return live_.Get(); }
  bool blending() const { return blendT_ < blendDuration_; }
  const Camera* camera() const { return camera_.Get(); }

 private:
  ViewPose RigPose(VirtualCamera& rig, float realDt);
  // The offsets of `rig` as world vectors this frame.
  static glm::quat OffsetFrame(const VirtualCamera& rig);
  static glm::vec3 StandPoint(const VirtualCamera& rig);

  Ref<Camera> camera_;
  Ref<VirtualCamera> live_;
  bool hadLive_ = false;
  bool started_ = false;
  ViewPose from_;
  ViewPose last_;
  float blendT_ = 0.0f;
  float blendDuration_ = 0.0f;
  glm::vec3 damped_{0.0f};
};

}  // namespace sr::gl
