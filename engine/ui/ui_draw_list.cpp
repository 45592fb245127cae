// UiDrawList: the runtime's awake canvases, one walk per canvas to list graphics.
// Shape hit tests follow what the renderer draws: circles and rounded corners leave their corners
// open to touches below.
#include "engine/ui/ui_draw_list.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace sr {

namespace {

bool ShapeContains(const UiDrawItem& item, glm::vec2 p) {
  const Rect& r = item.rect;
  if (!r.Contains(p)) return false;
  if (item.graphic->kind() != GraphicKind::Image) return true;
  const auto& img = static_cast<const Image&>(*item.graphic);
  const glm::vec2 c = r.center();
  const glm::vec2 half = r.size * 0.5f;
  switch (img.shape) {
    case ImageShape::Rectangle:
      return true;
    case ImageShape::Circle: {
      const float radius = std::min(half.x, half.y);
      const glm::vec2 d = p - c;
      return glm::dot(d, d) <= radius * radius;
    }
    case ImageShape::RoundedRectangle: {
      const float radius = std::clamp(img.cornerRadius * std::min(item.scale.x, item.scale.y), 0.0f,
                                      std::min(half.x, half.y));
      // Distance from the inner rect shrunk by the radius.
      const glm::vec2 q = glm::max(glm::abs(p - c) - (half - glm::vec2(radius)), glm::vec2(0.0f));
      return glm::dot(q, q) <= radius * radius;
    }
  }
  return true;
}

// The object's Button, if it is enabled and pressed.
const Button* PressedButton(const GameObject& go) {
  const Button* b = go.GetComponent<Button>();
  return b && b->isActiveAndEnabled() && b->pressed() && b->CurrentScale() != 1.0f ? b : nullptr;
}

}  // namespace

void UiDrawList::Build(const Runtime& runtime, glm::ivec2 screenPx) {
  canvases_.clear();
  buttons_.clear();
  items_.clear();
  if (const Canvases* all = runtime.GetSystem<Canvases>()) {
    for (const Ref<Canvas>& ref : all->items()) {
      const Canvas* c = ref.Get();
      if (!c || !c->isActiveAndEnabled()) continue;
      const GameObject& go = c->gameObject();
      // An object's first canvas is its root; a second one on it lists nothing of its own.
      if (go.destroyQueued() || go.GetComponent<Canvas>() != c) continue;
      canvases_.push_back(c);
    }
  }
  std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationSequence() < b->creationSequence();
  });
  for (const Canvas* c : canvases_) Walk(c->gameObject(), *c, true, screenPx);

  for (UiDrawItem& item : items_) {
    for (const Button* b : buttons_)
      if (b->target() == item.graphic) item.color *= b->CurrentTint();
  }
}

void UiDrawList::Walk(const GameObject& go, const Canvas& canvas, bool isRoot, glm::ivec2 screenPx) {
  if (!go.activeInHierarchy()) return;
  if (!isRoot && go.GetComponent<Canvas>()) return;  // listed under its own order
  const float canvasScale = canvas.ScaleFactor(screenPx);
  for (const auto& comp : go.components()) {
    if (const auto* b = dynamic_cast<const Button*>(comp.get()); b && b->isActiveAndEnabled()) buttons_.push_back(b);
    const auto* g = dynamic_cast<const Graphic*>(comp.get());
    if (!g || !g->isActiveAndEnabled()) continue;
    const auto* rt = go.GetComponent<RectTransform>();
    if (!rt) continue;
    const UiLayout layout = rt->ComputeLayout(screenPx);
    UiDrawItem item;
    item.graphic = g;
    item.canvas = &canvas;
    item.rect = layout.rect.Scaled(canvasScale);
    item.scale = layout.scale * canvasScale;
    item.drawRect = item.rect;
    item.color = g->color;
    // Press feedback of every pressed button at or above this object, innermost first.
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
      const GameObject& a = t->gameObject();
      if (const Button* b = PressedButton(a)) {
        if (const auto* brt = a.GetComponent<RectTransform>()) {
          const glm::vec2 centre = brt->ComputeLayout(screenPx).rect.Scaled(canvasScale).center();
          item.drawRect = item.drawRect.ScaledAbout(centre, glm::vec2(b->CurrentScale()));
          item.scale *= b->CurrentScale();
        }
      }
      if (&a == &canvas.gameObject()) break;
    }
    items_.push_back(item);
  }
  for (const Transform* child : go.transform().children()) Walk(child->gameObject(), canvas, false, screenPx);
}

UiHit UiDrawList::Raycast(glm::vec2 p) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const UiDrawItem& item = *it;
    if (!item.canvas->isScreenSpace() || !item.graphic->raycastTarget) continue;
    if (!ShapeContains(item, p)) continue;
    UiHit hit;
    hit.graphic = item.graphic;
    // The touch belongs to the nearest enabled widget at or above the graphic, within its canvas.
    for (const Transform* t = &item.graphic->gameObject().transform(); t; t = t->parent()) {
      const GameObject& a = t->gameObject();
      for (const auto& comp : a.components()) {
        auto* s = dynamic_cast<Selectable*>(comp.get());
        if (s && s->isActiveAndEnabled()) {
          hit.widget = s;
          return hit;
        }
      }
      if (&a == &item.canvas->gameObject()) break;
    }
    return hit;
  }
  return {};
}

}  // namespace sr

