// OverlayKit: widget shapes of the built-in providers' screens.
#include "platform/services/overlay_kit.h"

namespace sr::overlay {

// The canvas sits on a root object of its own and the rect is stretched over the whole parent
// area, so children placed by anchor measure from the full canvas. Because the object is kept
// across scene loads, a scene change does not remove it; whoever calls this has to take it down.
GameObject& Root(Runtime& rt, const std::string& name, int sortingOrder, bool respectInsets) {
  auto& go = rt.CreateGameObject(name);
  auto& canvas = go.AddComponent<Canvas>();
  canvas.sortingOrder = sortingOrder;
  canvas.respectInsets = respectInsets;
  go.AddComponent<RectTransform>().StretchToParent();
  rt.DontDestroyOnLoad(go);
  return go;
}

// Both anchors get the same point, so the rect keeps the given size instead of stretching with its
// parent. Box and Label build on this, which gives their `anchor`, `pos` and `size` the same
// meaning.
RectTransform& Place(Runtime& rt, GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                     glm::vec2 size) {
  auto& go = rt.CreateGameObject(name, &parent.transform());
  auto& r = go.AddComponent<RectTransform>();
  r.anchorMin = r.anchorMax = anchor;
  r.anchoredPosition = pos;
  r.sizeDelta = size;
  return r;
}

Image& Fill(Runtime& rt, GameObject& parent, const std::string& name, glm::vec4 color, bool takesTouches) {
  auto& go = rt.CreateGameObject(name, &parent.transform());
  go.AddComponent<RectTransform>().StretchToParent();
  auto& img = go.AddComponent<Image>();
  img.color = color;
  img.raycastTarget = takesTouches;
  return img;
}

Image& Box(Runtime& rt, GameObject& parent, const std::string& name, glm::vec4 color, glm::vec2 anchor, glm::vec2 pos,
           glm::vec2 size, float radius, ImageShape shape) {
  auto& img = Place(rt, parent, name, anchor, pos, size).gameObject().AddComponent<Image>();
  img.shape = shape;
  img.cornerRadius = radius;
  img.color = color;
  // Boxes let touches through unless the caller turns this back on, as FlatButton does.
  img.raycastTarget = false;
  return img;
}

Text& Label(Runtime& rt, GameObject& parent, const std::string& name, const std::string& text, float fontSize,
            glm::vec4 color, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  auto& t = Place(rt, parent, name, anchor, pos, size).gameObject().AddComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = TextAlignment::MiddleCenter;
  return t;
}

Button& FlatButton(Runtime& rt, GameObject& parent, const std::string& name, const std::string& label, glm::vec4 color,
                   glm::vec4 textColor, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float fontSize) {
  // The corner radius follows the height: a button 100 units high gets a radius of 20.
  auto& img = Box(rt, parent, name, color, anchor, pos, size, size.y * 0.2f);
  // Box has just switched this off; without it the button's own image would not take the touch.
  img.raycastTarget = true;
  Label(rt, img.gameObject(), "Label", label, fontSize, textColor, {0.5f, 0.5f}, {0, 0}, size);
  auto& button = img.gameObject().AddComponent<Button>();
  // The image is on the same object as the button, so the pointer refers to a sibling component.
  button.targetGraphic = &img;
  return button;
}

// All measures derive from `height`: at 40 the badge is 68 wide, with a corner radius of 8 and a
// font size of 28.
void AdBadge(Runtime& rt, GameObject& parent, glm::vec2 anchor, glm::vec2 pos, float height) {
  auto& badge = Box(rt, parent, "Ad_Badge", kAdYellow, anchor, pos, {height * 1.7f, height}, height * 0.2f);
  Label(rt, badge.gameObject(), "Label", "AD", height * 0.7f, kInk, {0.5f, 0.5f}, {0, 0}, {height * 1.7f, height});
}

}  // namespace sr::overlay
