// The world box is read straight off the local-to-world matrix: its columns carry both the turn
// and the scale of every ancestor.
#include "engine/physics/box_collider.h"

#include <cmath>

#include "engine/core/bitwise_equal.h"

namespace sr {

void BoxCollider::SetSize(const glm::vec3& s) {
  if (BitwiseEqual(s, size_)) return;
  size_ = s;
  ShapeChanged();
}

void BoxCollider::BuildShape(const glm::mat4& m, WorldShape& out) const {
  out.kind = WorldShape::Kind::Box;
  out.center = WorldCenter(m);
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 col(m[i]);
    const float len = glm::length(col);
    out.axis[i] = len > 1e-12f ? col / len : glm::vec3(i == 0, i == 1, i == 2);
    out.half[i] = 0.5f * std::abs(size_[i]) * len;
  }
}

}  // namespace sr
