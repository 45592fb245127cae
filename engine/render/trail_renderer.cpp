// Trail recording: age, drop what has faded, then add the head if the object moved far enough.
// Costs a step per live point and nothing per faded one beyond moving the survivors forward.
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace sr {

void TrailRenderer::Awake() { points.reserve(static_cast<std::size_t>(std::max(maxPoints, 2))); }

void TrailRenderer::LateUpdate() {
  const float dt = Component::time().deltaTime;
  // Points are oldest first and all age by the same step, so ages only fall from front to back and
  // the faded ones are a run at the front: find where it ends, age the rest in place, drop the run.
  Point* const p = points.data();
  const std::size_t n = points.size();
  std::size_t faded = 0;
  while (faded < n && !(p[faded].age + dt <= time)) ++faded;
  for (std::size_t i = faded; i < n; ++i) p[i].age += dt;
  if (faded) points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(faded));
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
