// Each segment between two waypoints is the centripetal Catmull-Rom curve (knots spaced by the
// square root of the chord length) written in cubic form through its Hermite tangents; the ends
// use mirrored phantom points. Arc length comes from a table sampled densely along the parameter;
// a distance is turned into a parameter by interpolating in that table, then evaluated exactly on
// the curve, so points stay on the curve and spacing errors stay far below a sample's length.
#include "engine/path/path.h"

#include "engine/core/bitwise_equal.h"

#include <algorithm>
#include <cmath>

namespace sr {

Path::Path(std::vector<glm::vec3> waypoints, int samplesPerSegment) {
  SetWaypoints(std::move(waypoints), samplesPerSegment);
}

void Path::SetWaypoints(std::vector<glm::vec3> waypoints, int samplesPerSegment) {
  points_.clear();
  for (const glm::vec3& p : waypoints)
    if (points_.empty() || glm::distance(points_.back(), p) > 1e-5f) points_.push_back(p);
  segments_.clear();
  table_.clear();
  known_ = false;
  const std::size_t n = points_.size();
  if (n == 0) return;
  if (n == 1) {
    table_.push_back({0.0f, 0.0f});
    return;
  }
  auto point = [&](std::ptrdiff_t i) {
    if (i < 0) return 2.0f * points_[0] - points_[1];
    if (i >= static_cast<std::ptrdiff_t>(n)) return 2.0f * points_[n - 1] - points_[n - 2];
    return points_[static_cast<std::size_t>(i)];
  };
  for (std::size_t s = 0; s + 1 < n; ++s) {
    const auto i = static_cast<std::ptrdiff_t>(s);
    const glm::vec3 p0 = point(i - 1), p1 = point(i), p2 = point(i + 1), p3 = point(i + 2);
    const float d01 = std::sqrt(std::max(glm::distance(p0, p1), 1e-6f));
    const float d12 = std::sqrt(std::max(glm::distance(p1, p2), 1e-6f));
    const float d23 = std::sqrt(std::max(glm::distance(p2, p3), 1e-6f));
    // Tangents at p1 and p2 in knot units, scaled to the segment's own [0, 1] parameter.
    glm::vec3 m1 = (p1 - p0) / d01 - (p2 - p0) / (d01 + d12) + (p2 - p1) / d12;
    glm::vec3 m2 = (p2 - p1) / d12 - (p3 - p1) / (d12 + d23) + (p3 - p2) / d23;
    m1 *= d12;
    m2 *= d12;
    segments_.push_back({p1, m1, -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2, 2.0f * p1 - 2.0f * p2 + m1 + m2});
  }
  const int samples = std::max(samplesPerSegment, 1);
  table_.reserve(segments_.size() * static_cast<std::size_t>(samples) + 1);
  table_.push_back({0.0f, 0.0f});
  glm::vec3 prev = points_[0];
  float total = 0.0f;
  for (std::size_t s = 0; s < segments_.size(); ++s) {
    for (int k = 1; k <= samples; ++k) {
      const float param = static_cast<float>(s) + static_cast<float>(k) / static_cast<float>(samples);
      const glm::vec3 p = Evaluate(param);
      total += glm::distance(prev, p);
      table_.push_back({total, param});
      prev = p;
    }
  }
}

glm::vec3 Path::Evaluate(float param) const {
  const std::size_t last = segments_.size() - 1;
  const std::size_t s = std::min(static_cast<std::size_t>(std::max(param, 0.0f)), last);
  const float u = std::clamp(param - static_cast<float>(s), 0.0f, 1.0f);
  const Segment& g = segments_[s];
  return g.c0 + u * (g.c1 + u * (g.c2 + u * g.c3));
}

glm::vec3 Path::Derivative(float param) const {
  const std::size_t last = segments_.size() - 1;
  const std::size_t s = std::min(static_cast<std::size_t>(std::max(param, 0.0f)), last);
  const float u = std::clamp(param - static_cast<float>(s), 0.0f, 1.0f);
  const Segment& g = segments_[s];
  return g.c1 + u * (2.0f * g.c2 + u * 3.0f * g.c3);
}

float Path::ParamAt(float distance) const {
  const float d = std::clamp(distance, 0.0f, length());
  if (known_ && BitwiseEqual(d, knownDistance_)) return knownParam_;
  knownDistance_ = d;
  knownParam_ = Search(d);
  known_ = true;
  return knownParam_;
}

float Path::Search(float d) const {
  auto it = std::lower_bound(table_.begin(), table_.end(), d,
                             [](const Sample& s, float v) { return s.distance < v; });
  if (it == table_.begin()) return 0.0f;
  if (it == table_.end()) return table_.back().param;
  const Sample& hi = *it;
  const Sample& lo = *(it - 1);
  const float span = hi.distance - lo.distance;
  const float f = span > 0.0f ? (d - lo.distance) / span : 0.0f;
  return lo.param + f * (hi.param - lo.param);
}

glm::vec3 Path::PointAt(float distance) const {
  if (points_.empty()) return glm::vec3(0.0f);
  if (segments_.empty()) return points_[0];
  return Evaluate(ParamAt(distance));
}

glm::vec3 Path::TangentAt(float distance) const {
  if (segments_.empty()) return {0.0f, 0.0f, 1.0f};
  const float param = ParamAt(distance);
  glm::vec3 d = Derivative(param);
  if (glm::dot(d, d) < 1e-12f) {
    // A stationary point of the parameter: the chord around it still shows the way.
    const float step = std::min(0.01f, 0.5f * length());
    d = PointAt(distance + step) - PointAt(distance - step);
  }
  const float len = glm::length(d);
  return len > 0.0f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

float Path::DistanceAtWaypoint(std::size_t i) const {
  if (segments_.empty() || i == 0) return 0.0f;
  if (i >= points_.size()) return length();
  // Waypoint i sits at parameter i, which is a table sample.
  auto it = std::lower_bound(table_.begin(), table_.end(), static_cast<float>(i),
                             [](const Sample& s, float v) { return s.param < v; });
  return it == table_.end() ? length() : it->distance;
}

}  // namespace sr
