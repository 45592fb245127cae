// Layout walks up the parents once per query; UI trees are a few levels deep, so nothing is cached
// and a layout is never stale after a change anywhere above it.
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace sr {

namespace {

// Maps a widget's own content coordinates to canvas units: p -> offset + scale * p.
struct Affine {
  glm::vec2 offset{0.0f};
  glm::vec2 scale{1.0f};
  glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }
};

struct Frame {
  Rect rect;    // in the parent's content space
  Affine toCanvas;  // from this widget's content space to canvas units
  const Canvas* canvas = nullptr;
};

// The parent of `go` in widget terms: the nearest ancestor with a RectTransform, or the canvas root.
// Returns the ancestor object and whether it is the canvas root.
const GameObject* LayoutParent(const GameObject& go, const Canvas*& canvasOut) {
  for (const Transform* t = go.transform().parent(); t; t = t->parent()) {
    const GameObject& a = t->gameObject();
    if (const Canvas* c = a.GetComponent<Canvas>()) {
      canvasOut = c;
      return nullptr;
    }
    if (a.GetComponent<RectTransform>()) return &a;
  }
  canvasOut = nullptr;
  return nullptr;
}

Frame RootFrame(const Canvas* canvas, glm::ivec2 screenPx) {
  Frame f;
  f.canvas = canvas;
  if (canvas) {
    f.rect = canvas->CanvasRect(screenPx);
  } else {
    f.rect = {glm::vec2(0.0f), glm::vec2(screenPx)};
  }
  return f;
}

Frame Compute(const RectTransform& rt, glm::ivec2 screenPx) {
  const GameObject& go = rt.gameObject();
  if (const Canvas* own = go.GetComponent<Canvas>()) return RootFrame(own, screenPx);
  const Canvas* canvas = nullptr;
  const GameObject* parentObject = LayoutParent(go, canvas);
  Frame parent = parentObject ? Compute(*parentObject->GetComponent<RectTransform>(), screenPx)
                              : RootFrame(canvas, screenPx);
  const Rect& p = parent.rect;
  const glm::vec2 aMin = p.min + p.size * rt.anchorMin;
  const glm::vec2 aMax = p.min + p.size * rt.anchorMax;
  const glm::vec2 size = (aMax - aMin) + rt.sizeDelta;
  const glm::vec2 pivotPoint = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition;
  Frame f;
  f.canvas = parent.canvas;
  f.rect = {pivotPoint - size * rt.pivot, size};
  // Own scale about the pivot point, then the parent's mapping.
  const glm::vec2 s{go.transform().localScale.x, go.transform().localScale.y};
  const Affine own{pivotPoint - pivotPoint * s, s};
  f.toCanvas = {parent.toCanvas.Apply(own.offset), parent.toCanvas.scale * own.scale};
  return f;
}

}  // namespace

void RectTransform::StretchToParent() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  sizeDelta = glm::vec2(0.0f);
  anchoredPosition = glm::vec2(0.0f);
}

const Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(true); }

UiLayout RectTransform::ComputeLayout(glm::ivec2 screenPx) const {
  const Frame f = Compute(*this, screenPx);
  // Own scale applies to the own rect too (it scales about the pivot point, which lies in it).
  const glm::vec2 a = f.toCanvas.Apply(f.rect.min);
  const glm::vec2 b = f.toCanvas.Apply(f.rect.max());
  UiLayout out;
  out.rect = {glm::min(a, b), glm::abs(b - a)};
  out.scale = glm::abs(f.toCanvas.scale);
  out.canvas = f.canvas;
  return out;
}

Rect RectTransform::ComputeScreenRect(glm::ivec2 screenPx) const {
  const UiLayout l = ComputeLayout(screenPx);
  return l.canvas ? l.rect.Scaled(l.canvas->ScaleFactor(screenPx)) : l.rect;
}

Rect RectTransform::ComputeScreenRect(const Canvas& canvas, glm::ivec2 screenPx) const {
  return ComputeLayout(screenPx).rect.Scaled(canvas.ScaleFactor(screenPx));
}

}  // namespace sr
