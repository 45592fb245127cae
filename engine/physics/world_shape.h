// WorldShape: a collider's shape in world space for one fixed step, and the exact overlap test
// between two of them over the step. Shapes translate linearly from where they were at the previous
// step (`from`) to where they are now (`center`), keeping their current orientation; the test says
// whether they touch at any moment of that motion, so a fast body never passes through a thin one.
#pragma once

#include <glm/glm.hpp>

namespace sr {

struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
};

struct WorldShape {
  enum class Kind { Sphere, Box };
  Kind kind = Kind::Sphere;
  glm::vec3 center{0.0f};  // now
  glm::vec3 from{0.0f};    // at the previous fixed step
  float radius = 0.0f;     // sphere
  glm::vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box, unit length
  glm::vec3 half{0.0f};                                   // box half extents along `axis`

  // Bounds of everything the shape covers during the step (inline: every moving collider takes
  // them every step).
  Aabb SweptBounds() const {
    const glm::vec3 e = kind == Kind::Sphere
                            ? glm::vec3(radius)
                            : glm::abs(axis[0]) * half.x + glm::abs(axis[1]) * half.y + glm::abs(axis[2]) * half.z;
    return {glm::min(center, from) - e, glm::max(center, from) + e};
  }
};

// True when `a` and `b` touch at some moment of the step (touching counts).
bool SweptOverlap(const WorldShape& a, const WorldShape& b);

}  // namespace sr
