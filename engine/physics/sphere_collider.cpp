// The world radius takes the longest column of the local-to-world matrix: the largest scale.
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace sr {

void SphereCollider::SetRadius(float r) {
  if (std::bit_cast<std::uint32_t>(r) == std::bit_cast<std::uint32_t>(radius_)) return;
  radius_ = r;
  ShapeChanged();
}

void SphereCollider::BuildShape(const glm::mat4& m, WorldShape& out) const {
  out.kind = WorldShape::Kind::Sphere;
  out.center = WorldCenter(m);
  const float s = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
  out.radius = std::abs(radius_) * s;
}

}  // namespace sr
