// ModelView: a widget that shows 3D objects inside its screen rect with a little camera of its own
// (a character preview on a card). The renderer draws the meshes under `stage` into the view's rect
// after the screen UI, and leaves everything under the stage of any awake view out of the main 3D
// view, so a stage can stand anywhere in the scene without being seen there.
// Guarantees: a view draws only while it is enabled, active in the hierarchy, has a RectTransform and
// lies under an enabled screen-space canvas; the camera follows the stage's position and rotation
// (not its scale), so tweens on objects under the stage play in the preview.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/core/awake_list.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"

namespace sr {

class ModelView : public Component {
 public:
  Ref<Transform> stage;
  // In the stage's frame: where the camera stands and the point it looks at.
  glm::vec3 cameraOffset{0.0f, 1.0f, 5.0f};
  glm::vec3 lookAt{0.0f, 0.5f, 0.0f};
  float fieldOfView = 30.0f;  // vertical, degrees
  float nearClip = 0.05f;
  float farClip = 100.0f;

  // World-space camera of this frame, from the stage's pose.
  glm::vec3 CameraPosition() const;
  glm::vec3 CameraTarget() const;
  glm::vec3 CameraUp() const;

  void Awake() override;
  void OnDestroy() override;
};

// Every awake ModelView of a runtime, so the renderer finds them without walking the scene.
class ModelViews : public AwakeList<ModelView> {};

}  // namespace sr
