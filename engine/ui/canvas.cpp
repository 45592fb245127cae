// Canvas scaling: log-space blend of width and height ratios, guarded against empty windows; the
// runtime's list of awake canvases.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/ui/screen_insets.h"

namespace sr {

float Canvas::ScaleFactor(glm::ivec2 screenPx) const {
  if (!isScreenSpace()) return 1.0f;
  // A minimised window reports 0; keep the scale finite so layout never divides by zero.
  const float w = static_cast<float>(std::max(screenPx.x, 1));
  const float h = static_cast<float>(std::max(screenPx.y, 1));
  const float rw = std::max(referenceResolution.x, 1.0f);
  const float rh = std::max(referenceResolution.y, 1.0f);
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logScale = std::log2(w / rw) * (1.0f - m) + std::log2(h / rh) * m;
  return std::exp2(logScale);
}

Rect Canvas::CanvasRect(glm::ivec2 screenPx) const {
  if (!isScreenSpace()) return {-worldSize * 0.5f, worldSize};
  const float s = ScaleFactor(screenPx);
  const glm::vec2 screen{static_cast<float>(std::max(screenPx.x, 1)), static_cast<float>(std::max(screenPx.y, 1))};
  Rect rect{glm::vec2(0.0f), screen / s};
  if (respectInsets) {
    if (const ScreenInsets* insets = runtime().GetSystem<ScreenInsets>()) {
      // Never more than half the screen, so a bad value cannot squeeze the game's layout to nothing.
      const float bottom = std::clamp(insets->bottom, 0.0f, rect.size.y * 0.5f);
      rect.min.y += bottom;
      rect.size.y -= bottom;
    }
  }
  return rect;
}

void Canvas::Awake() { runtime().GetOrAddSystem<Canvases>().Add(*this); }

void Canvas::OnDestroy() {
  if (Canvases* all = runtime().GetSystem<Canvases>()) all->Remove(*this);
}

}  // namespace sr
