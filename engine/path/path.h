// Path: a smooth curve through ordered waypoints, addressed by distance along it.
// Guarantees: the curve passes through every waypoint (centripetal Catmull-Rom, which never loops
// or cusps between close points); PointAt/TangentAt take a distance in world units, clamped to
// [0, length()], and equal steps of distance give equally spaced points; repeated waypoints are
// merged. Look-ups never allocate.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

namespace sr {

class Path {
 public:
  Path() = default;
  explicit Path(std::vector<glm::vec3> waypoints, int samplesPerSegment = 32);

  void SetWaypoints(std::vector<glm::vec3> waypoints, int samplesPerSegment = 32);
  const std::vector<glm::vec3>& waypoints() const { return points_; }
  bool empty() const { return points_.empty(); }

  float length() const { return table_.empty() ? 0.0f : table_.back().distance; }
  glm::vec3 PointAt(float distance) const;
  // Unit direction of travel at that distance (+Z for a path of fewer than two points).
  glm::vec3 TangentAt(float distance) const;
  // Distance along the path at which waypoint i is reached.
  float DistanceAtWaypoint(std::size_t i) const;

 private:
  struct Segment {
    glm::vec3 c0, c1, c2, c3;  // point(u) = c0 + c1 u + c2 u^2 + c3 u^3, u in [0, 1]
  };
  struct Sample {
    float distance;  // arc length up to here
    float param;     // segment index + u
  };
  float ParamAt(float distance) const;
  float Search(float clampedDistance) const;  // ParamAt's look-up in the arc-length table
  glm::vec3 Evaluate(float param) const;
  glm::vec3 Derivative(float param) const;

  std::vector<glm::vec3> points_;
  std::vector<Segment> segments_;
  std::vector<Sample> table_;
  // ParamAt's last answer: a mover asks for the point and the way at one distance every frame.
  mutable bool known_ = false;
  mutable float knownDistance_ = 0.0f, knownParam_ = 0.0f;
};

}  // namespace sr
