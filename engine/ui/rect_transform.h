// RectTransform: where a widget sits inside its parent's rect.
// Layout, per axis, in the parent's rect P (all in canvas units):
//   anchor box  A = [P.min + P.size * anchorMin, P.min + P.size * anchorMax]
//   size          = A.size + sizeDelta
//   pivot point   = A.min + A.size * pivot + anchoredPosition
//   rect.min      = pivot point - size * pivot
// then the object's Transform::localScale (x, y) scales the rect and everything under it about the
// pivot point. Transform position and rotation are not used by widgets. The parent rect is that of
// the nearest ancestor with a RectTransform, or the canvas rect at the nearest ancestor Canvas
// (the canvas object's own RectTransform, if any, is ignored: it always covers the canvas).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace sr {

class Canvas;

// A widget's place after layout: its rect in canvas units and how many canvas units one of its own
// units spans on each axis (the product of the localScales above it, for text size and radii).
struct UiLayout {
  Rect rect;
  glm::vec2 scale{1.0f};
  const Canvas* canvas = nullptr;  // null when the widget is not under any Canvas
};

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};

  // Stretches to the parent's full rect (anchors 0..1, no size delta).
  void StretchToParent();

  // The nearest Canvas at or above this object, active or not.
  const Canvas* canvas() const;

  // Rect in canvas units, walking the parent RectTransforms up to the canvas.
  UiLayout ComputeLayout(glm::ivec2 screenPx) const;
  // Rect in pixels on a screen of this size, origin bottom-left. For a world-space canvas this is
  // the rect in canvas units (the renderer places it in the world). A widget under no canvas is laid
  // out as if on a 1:1 screen-sized canvas.
  Rect ComputeScreenRect(glm::ivec2 screenPx) const;
  Rect ComputeScreenRect(const Canvas& canvas, glm::ivec2 screenPx) const;
};

}  // namespace sr
