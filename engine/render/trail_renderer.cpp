// Trail recording: age, drop what has faded, then add the head if the object moved far enough.
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace sr {

void TrailRenderer::Awake() { points.reserve(static_cast<std::size_t>(std::max(maxPoints, 2))); }

void TrailRenderer::LateUpdate() {
  const float dt = Component::time().deltaTime;
  std::size_t keep = 0;
  for (const Point& p : points) {
    const float age = p.age + dt;
    if (age <= time) points[keep++] = {p.position, age};
  }
  points.resize(keep);
  if (!emitting) return;
  const glm::vec3 head = transform().position();
  if (!points.empty()) {
    const glm::vec3 d = head - points.back().position;
    if (glm::dot(d, d) < minVertexDistance * minVertexDistance) return;
  }
  const std::size_t cap = static_cast<std::size_t>(std::max(maxPoints, 2));
  if (points.size() >= cap) points.erase(points.begin());
  points.push_back({head, 0.0f});
}

}  // namespace sr
