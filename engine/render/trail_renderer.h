// TrailRenderer: a ribbon behind a moving object, fading over `time` seconds.
// Points are recorded in LateUpdate (after everything has moved) from the object's world position
// while `emitting`, oldest first, on game time, so a headless run sees the same trail as the window.
// At most maxPoints are kept (capacity is reserved once, nothing is allocated per frame). Clear()
// drops them, and so does disabling: a pooled bullet reused elsewhere never draws a streak across
// the level.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/core/component.h"

namespace sr {

class TrailRenderer : public Component {
 public:
  bool emitting = true;
  float time = 0.25f;
  float width = 0.15f;
  glm::vec4 color{1.0f};
  float minVertexDistance = 0.05f;  // a new point only after moving this far
  int maxPoints = 48;

  struct Point {
    glm::vec3 position;
    float age;
  };
  // Kept here so a headless run can see the trail too; capacity is reserved once.
  std::vector<Point> points;
  void Clear() { points.clear(); }

  void Awake() override;
  void OnDisable() override { Clear(); }
  void LateUpdate() override;
};

}  // namespace sr
