// UiDrawList: every widget graphic that draws this frame, in draw order, with its rects and colour.
// Order: canvases by sortingOrder (then creation), and inside a canvas the hierarchy depth-first,
// parent before children, siblings and components in order. Later items draw on top, and the hit
// test walks the list backwards, so what is seen on top is what a touch lands on. Only active
// objects with enabled graphics (under an active, enabled canvas) are listed; a nested Canvas is its
// own root and is listed with its own order. Build reuses its storage: no allocation once warm.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/ui/rect.h"

namespace sr {

class Runtime;
class Canvas;
class Graphic;
class Button;
class Selectable;

struct UiDrawItem {
  const Graphic* graphic = nullptr;  // kind() tells Image or Text
  const Canvas* canvas = nullptr;
  // Screen canvases: pixels, origin bottom-left. World canvases: canvas units, origin at the canvas
  // object, to be placed by Canvas::worldUnitsPerUnit.
  Rect rect;      // the layout rect; touches are tested against it
  Rect drawRect;  // the rect to draw: rect after the press feedback of pressed buttons above it
  glm::vec2 scale{1.0f};  // pixels (or canvas units) per unit of the graphic's own sizes (font, radii)
  glm::vec4 color{1.0f};  // the graphic's colour times the tint of a Button that targets it
};

struct UiHit {
  const Graphic* graphic = nullptr;  // topmost raycastTarget graphic under the point, or null
  Selectable* widget = nullptr;      // the enabled Selectable it belongs to, or null
};

class UiDrawList {
 public:
  void Build(const Runtime& runtime, glm::ivec2 screenPx);
  const std::vector<UiDrawItem>& items() const { return items_; }

  // Topmost hit on screen-space canvases at a pixel position (world canvases never take touches).
  UiHit Raycast(glm::vec2 screenPx) const;

 private:
  void Walk(const class GameObject& go, const Canvas& canvas, bool isRoot, glm::ivec2 screenPx);
  std::vector<const Canvas*> canvases_;
  std::vector<const Button*> buttons_;
  std::vector<UiDrawItem> items_;
};

}  // namespace sr
