// Camera and VirtualCamera. The Camera is the one real eye; each VirtualCamera is a rig (follow
// target with an offset, look-at target, field of view) and the highest-priority active one gives the
// view. When the active rig changes, the view blends to the new one over `blendSeconds`. Every awake
// rig is listed in its runtime's VirtualCameras, so the view is chosen without walking the scene.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/core/awake_list.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"

namespace sr {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 400.0f;
  glm::vec4 backgroundColor{0.55f, 0.80f, 0.98f, 1.0f};
  float blendSeconds = 0.5f;
};

class VirtualCamera : public Component {
 public:
  // World: the offsets are world vectors. FollowHeading: they turn with follow's heading (its forward
  // laid flat on the ground; +Z ahead, +Y up), so a rig behind a target that turns stays behind it.
  enum class OffsetSpace { World, FollowHeading };

  Ref<Transform> follow;  // the rig stands at follow's position + offset
  Ref<Transform> lookAt;  // and looks at lookAt's position + lookAtOffset
  OffsetSpace offsetSpace = OffsetSpace::World;
  glm::vec3 offset{0.0f, 8.0f, -10.0f};
  glm::vec3 lookAtOffset{0.0f};
  float fieldOfView = 60.0f;
  int priority = 10;
  float followDamping = 0.0f;  // seconds to catch up; 0 = rigid

  void Awake() override;
  void OnDestroy() override;
};

// Every awake VirtualCamera of a runtime, in the order they woke; a destroyed one is gone (or reads
// as empty). Whether a rig is live (enabled, on an active object) is for the reader to check.
class VirtualCameras : public AwakeList<VirtualCamera> {};

}  // namespace sr
