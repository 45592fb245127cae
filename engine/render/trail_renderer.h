// TrailRenderer: a ribbon behind a moving object, fading over `time` seconds.
// Points are recorded by the renderer from the object's world positions while `emitting`;
// Clear() drops them (a pooled bullet reused elsewhere must not draw a streak across the level).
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

  struct Point {
    glm::vec3 position;
    float age;
  };
  // Kept here so a headless run can see the trail too; capacity is reserved once.
  std::vector<Point> points;
  void Clear() { points.clear(); }
};

}  // namespace sr
