// Rect: an axis-aligned rectangle in 2D, min corner plus size, y up.
// Used for widget layout in canvas units and on screen in pixels (origin bottom-left), so the
// renderer and the hit test agree on one convention.
#pragma once

#include <glm/glm.hpp>

namespace sr {

struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  float width() const { return size.x; }
  float height() const { return size.y; }
  // Inclusive on every edge, so a touch exactly on a shared border counts for both rects.
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  // The same rect scaled by `s` about `origin` (press feedback, canvas scaling).
  Rect ScaledAbout(glm::vec2 origin, glm::vec2 s) const { return {origin + (min - origin) * s, size * s}; }
  Rect Scaled(float s) const { return {min * s, size * s}; }
};

}  // namespace sr
