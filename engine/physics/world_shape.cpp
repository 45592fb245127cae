// Exact swept tests for translating convex shapes. Under pure translation the relative position is
// linear in time, so each test reduces to one dimension:
//  - sphere/sphere: distance from a segment to a point;
//  - sphere/box: the squared distance from a segment to a box is a sum of per-axis convex
//    quadratics with at most six break points, minimised exactly piece by piece;
//  - box/box: the separating-axis test with each of the 15 axes giving an interval of time in
//    which the projections overlap; the boxes touch if all intervals share a moment.
#include "engine/physics/world_shape.h"

#include <algorithm>
#include <cmath>

namespace sr {

namespace {

// Minimum over t in [0,1] of |p + t v|^2.
float SegmentPointDistance2(const glm::vec3& p, const glm::vec3& v) {
  const float vv = glm::dot(v, v);
  float t = 0.0f;
  if (vv > 0.0f) t = std::clamp(-glm::dot(p, v) / vv, 0.0f, 1.0f);
  const glm::vec3 q = p + t * v;
  return glm::dot(q, q);
}

// Squared distance from point p to the box [-h, h] (box-local coordinates).
float PointBoxDistance2(const glm::vec3& p, const glm::vec3& h) {
  float d2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float e = std::max(std::abs(p[i]) - h[i], 0.0f);
    d2 += e * e;
  }
  return d2;
}

// Minimum over t in [0,1] of the squared distance from p + t v to the box [-h, h].
float SegmentBoxDistance2(const glm::vec3& p, const glm::vec3& v, const glm::vec3& h) {
  float cuts[8];
  int n = 0;
  cuts[n++] = 0.0f;
  cuts[n++] = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (v[i] == 0.0f) continue;
    for (float side : {-h[i], h[i]}) {
      const float t = (side - p[i]) / v[i];
      if (t > 0.0f && t < 1.0f) cuts[n++] = t;
    }
  }
  std::sort(cuts, cuts + n);
  float best = PointBoxDistance2(p, h);
  for (int k = 0; k + 1 < n; ++k) {
    const float t0 = cuts[k];
    const float t1 = cuts[k + 1];
    if (t1 <= t0) continue;
    // Inside one piece each axis is either inside its slab (no term) or on one fixed side.
    const float mid = 0.5f * (t0 + t1);
    float a = 0.0f, b = 0.0f;  // the piece is a t^2 + b t + c
    for (int i = 0; i < 3; ++i) {
      const float x = p[i] + mid * v[i];
      if (x > h[i]) {
        a += v[i] * v[i];
        b += 2.0f * v[i] * (p[i] - h[i]);
      } else if (x < -h[i]) {
        a += v[i] * v[i];
        b += 2.0f * v[i] * (p[i] + h[i]);
      }
    }
    float t = t0;
    if (a > 0.0f) t = std::clamp(-b / (2.0f * a), t0, t1);
    best = std::min(best, PointBoxDistance2(p + t * v, h));
    best = std::min(best, PointBoxDistance2(p + t1 * v, h));
  }
  return best;
}

bool SphereSphere(const WorldShape& a, const WorldShape& b) {
  const glm::vec3 p = a.from - b.from;
  const glm::vec3 v = (a.center - a.from) - (b.center - b.from);
  const float r = a.radius + b.radius;
  return SegmentPointDistance2(p, v) <= r * r;
}

bool SphereBox(const WorldShape& s, const WorldShape& box) {
  const glm::vec3 p = s.from - box.from;
  const glm::vec3 v = (s.center - s.from) - (box.center - box.from);
  const glm::vec3 pl{glm::dot(p, box.axis[0]), glm::dot(p, box.axis[1]), glm::dot(p, box.axis[2])};
  const glm::vec3 vl{glm::dot(v, box.axis[0]), glm::dot(v, box.axis[1]), glm::dot(v, box.axis[2])};
  const float r2 = s.radius * s.radius;
  // Answers the exact search gives too, known from the two ends alone. Every point it evaluates lies
  // between pl and pl + vl on each axis (the same sums, rounded the same way), so an end inside the
  // box makes its minimum 0, and an axis on which both ends lie beyond the same face by g bounds
  // every evaluated distance from below by g * g.
  const glm::vec3 q = pl + vl;
  const glm::vec3& h = box.half;
  bool startInside = true, endInside = true;
  for (int i = 0; i < 3; ++i) {
    startInside = startInside && std::abs(pl[i]) <= h[i];
    endInside = endInside && std::abs(q[i]) <= h[i];
    const bool beyondHigh = pl[i] > h[i] && q[i] > h[i];
    const bool beyondLow = pl[i] < -h[i] && q[i] < -h[i];
    if (beyondHigh || beyondLow) {
      const float g = std::min(std::abs(pl[i]), std::abs(q[i])) - h[i];
      if (g * g > r2) return false;
    }
  }
  if (startInside || endInside) return 0.0f <= r2;
  return SegmentBoxDistance2(pl, vl, h) <= r2;
}

bool BoxBox(const WorldShape& a, const WorldShape& b) {
  const glm::vec3 p = a.from - b.from;
  const glm::vec3 v = (a.center - a.from) - (b.center - b.from);
  float enter = 0.0f;
  float leave = 1.0f;
  auto axisTest = [&](glm::vec3 l) {
    const float len2 = glm::dot(l, l);
    if (len2 < 1e-10f) return true;  // parallel edges: the face axes decide
    l /= std::sqrt(len2);
    float r = 0.0f;
    for (int i = 0; i < 3; ++i) {
      r += std::abs(glm::dot(a.axis[i], l)) * a.half[i];
      r += std::abs(glm::dot(b.axis[i], l)) * b.half[i];
    }
    const float s0 = glm::dot(p, l);
    const float sv = glm::dot(v, l);
    if (sv == 0.0f) return std::abs(s0) <= r;
    float t0 = (-r - s0) / sv;
    float t1 = (r - s0) / sv;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    return enter <= leave;
  };
  for (int i = 0; i < 3; ++i)
    if (!axisTest(a.axis[i]) || !axisTest(b.axis[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!axisTest(glm::cross(a.axis[i], b.axis[j]))) return false;
  return true;
}

}  // namespace

bool SweptOverlap(const WorldShape& a, const WorldShape& b) {
  using K = WorldShape::Kind;
  if (a.kind == K::Sphere && b.kind == K::Sphere) return SphereSphere(a, b);
  if (a.kind == K::Sphere) return SphereBox(a, b);
  if (b.kind == K::Sphere) return SphereBox(b, a);
  return BoxBox(a, b);
}

}  // namespace sr
