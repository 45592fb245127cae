// UiKit: widget shapes. The button face is raised by a tenth of the button's height over its base.
#include "content/ui/ui_kit.h"

#include "game/ui/sound_manager.h"

namespace content::ui_kit {

// Builds the screens' widgets in layers. Place creates an object pinned to one anchor point, Shape
// and Label add a graphic to it, and the two button builders combine these with a touch target and
// a click sound. Panel and Dimmer instead stretch over their parent. The builders return
// references, so callers adjust the result afterwards, for example by turning touches on for a
// shape or adding children to a button's face.
glm::vec4 Shade(glm::vec4 c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

namespace {
// Every button of the screens clicks audibly, before its own action runs.
void AddClickSound(sr::Button& button) {
  // The sound manager is looked up at each press, not captured here, so buttons may be built
  // before it exists; without one the click is silent. The builders add this handler before
  // returning the button, which puts it ahead of any the caller adds.
  button.onClick.Add([] {
    if (game::Sound_Manager* sm = game::Sound_Manager::instance) sm->PlayButtonClickSound();
  });
}
}  // namespace

sr::RectTransform& Place(sr::Runtime& rt, sr::GameObject& parent, const std::string& name, glm::vec2 anchor,
                         glm::vec2 pos, glm::vec2 size) {
  auto& go = rt.CreateGameObject(name, &parent.transform());
  auto& r = go.AddComponent<sr::RectTransform>();
  // With both anchors on one point, sizeDelta is the plain size. A caller that spreads the anchors
  // afterwards must reset it, since it then counts relative to the parent's span.
  r.anchorMin = r.anchorMax = anchor;
  r.anchoredPosition = pos;
  r.sizeDelta = size;
  return r;
}

sr::GameObject& Panel(sr::Runtime& rt, sr::GameObject& parent, const std::string& name) {
  auto& go = rt.CreateGameObject(name, &parent.transform());
  go.AddComponent<sr::RectTransform>().StretchToParent();
  return go;
}

sr::Image& Dimmer(sr::Runtime& rt, sr::GameObject& parent, glm::vec4 color) {
  auto& go = Panel(rt, parent, "Dimmer");
  auto& img = go.AddComponent<sr::Image>();
  img.color = color;
  img.raycastTarget = true;
  return img;
}

sr::Image& Shape(sr::Runtime& rt, sr::GameObject& parent, const std::string& name, sr::ImageShape shape,
                 glm::vec4 color, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float radius) {
  auto& img = Place(rt, parent, name, anchor, pos, size).gameObject().AddComponent<sr::Image>();
  img.shape = shape;
  img.cornerRadius = radius;
  img.color = color;
  img.raycastTarget = false;
  return img;
}

sr::Text& Label(sr::Runtime& rt, sr::GameObject& parent, const std::string& name, const std::string& text,
                float fontSize, glm::vec4 color, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float outline,
                glm::vec4 outlineColor) {
  auto& t = Place(rt, parent, name, anchor, pos, size).gameObject().AddComponent<sr::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.outlineWidth = outline;
  t.outlineColor = outlineColor;
  t.alignment = sr::TextAlignment::MiddleCenter;
  return t;
}

sr::Button& ChunkyButton(sr::Runtime& rt, sr::GameObject& parent, const std::string& name, const std::string& label,
                         glm::vec4 color, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float fontSize,
                         float cornerRadius) {
  // Any negative radius selects the default, while 0 is a real choice and gives square corners. A
  // button 200 high gets a radius of 80 and a lift of 20.
  const float radius = cornerRadius >= 0.0f ? cornerRadius : size.y * 0.4f;
  const float lift = size.y * 0.1f;
  auto& base = Place(rt, parent, name, anchor, pos, size).gameObject();
  auto& baseImage = base.AddComponent<sr::Image>();
  baseImage.shape = sr::ImageShape::RoundedRectangle;
  baseImage.cornerRadius = radius;
  baseImage.color = Shade(color);
  baseImage.raycastTarget = true;

  // The face covers the base but for the lift at the bottom: stretched, raised, a little shorter.
  auto& faceRect = Place(rt, base, "Face", {0.5f, 0.5f}, {0.0f, lift * 0.5f}, {0.0f, 0.0f});
  faceRect.anchorMin = {0.0f, 0.0f};
  faceRect.anchorMax = {1.0f, 1.0f};
  // On a 360-high card the lift is 36, so the face is 324 high and raised by 18: its top meets the
  // base's top and 36 units of the darker base show below.
  faceRect.sizeDelta = {0.0f, -lift};
  auto& face = faceRect.gameObject().AddComponent<sr::Image>();
  face.shape = sr::ImageShape::RoundedRectangle;
  face.cornerRadius = radius;
  face.color = color;
  // Touches are left to the base, so the strip below the face presses the button too.
  face.raycastTarget = false;
  // A soft highlight across the upper half of the face.
  Shape(rt, faceRect.gameObject(), "Shine", sr::ImageShape::RoundedRectangle,
                      {1.0f, 1.0f, 1.0f, 0.18f}, {0.5f, 1.0f}, {0.0f, -size.y * 0.2f},
                      {size.x - radius, size.y * 0.28f}, size.y * 0.14f);
  Label(rt, faceRect.gameObject(), "Label", label, fontSize, White, {0.5f, 0.5f}, {0.0f, 0.0f},
        {size.x, size.y}, fontSize * 0.08f, Shade(color, 0.4f));

  auto& button = base.AddComponent<sr::Button>();
  // The shop cards reach the face through this pointer and parent their title, icon and price to
  // it, so it must stay on the face.
  button.targetGraphic = &face;
  button.pressedScale = 0.93f;
  AddClickSound(button);
  return button;
}

sr::Button& TextButton(sr::Runtime& rt, sr::GameObject& parent, const std::string& name, const std::string& label,
                       glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float fontSize) {
  auto& go = Place(rt, parent, name, anchor, pos, size).gameObject();
  auto& hit = go.AddComponent<sr::Image>();  // invisible, but it takes the touch
  hit.color = {1.0f, 1.0f, 1.0f, 0.0f};
  hit.raycastTarget = true;
  auto& text = Label(rt, go, "Label", label, fontSize, {1.0f, 1.0f, 1.0f, 0.92f}, {0.5f, 0.5f}, {0.0f, 0.0f}, size,
                     fontSize * 0.07f);
  auto& button = go.AddComponent<sr::Button>();
  // The label is the target because the hit image has zero alpha, where a tint would not show.
  button.targetGraphic = &text;
  AddClickSound(button);
  return button;
}

}  // namespace content::ui_kit
