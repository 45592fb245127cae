// Small widget scenes for the UI and input tests: a screen canvas and helpers that place images and
// buttons at canvas coordinates (anchored bottom-left, pivot bottom-left, so numbers read directly).
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace sr::test {

inline GameObject& MakeCanvas(Runtime& rt, const std::string& name = "Canvas", int sortingOrder = 0) {
  GameObject& go = rt.CreateGameObject(name);
  go.AddComponent<Canvas>().sortingOrder = sortingOrder;
  return go;
}

inline RectTransform& Place(GameObject& go, glm::vec2 min, glm::vec2 size) {
  auto* r = go.GetComponent<RectTransform>();
  if (!r) r = &go.AddComponent<RectTransform>();
  r->anchorMin = r->anchorMax = r->pivot = glm::vec2(0.0f);
  r->anchoredPosition = min;
  r->sizeDelta = size;
  return *r;
}

inline Image& MakeImage(Runtime& rt, GameObject& parent, const std::string& name, glm::vec2 min, glm::vec2 size) {
  GameObject& go = rt.CreateGameObject(name, &parent.transform());
  Place(go, min, size);
  return go.AddComponent<Image>();
}

// A button with its own image; counts its clicks in `clicks` when given.
inline Button& MakeButton(Runtime& rt, GameObject& parent, const std::string& name, glm::vec2 min, glm::vec2 size,
                          int* clicks = nullptr) {
  Image& img = MakeImage(rt, parent, name, min, size);
  Button& b = img.gameObject().AddComponent<Button>();  // tints its own image by default
  if (clicks) b.onClick.AddUnowned([clicks] { ++*clicks; });
  return b;
}

}  // namespace sr::test
