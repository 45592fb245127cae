// Object kit: labels are laid out in bands of their canvas, so a gate's three lines never overlap.
#include "content/level_objects/object_kit.h"

#include "content/models/model_kit.h"
#include "engine/ui/rect_transform.h"

namespace content::objects {

sr::GameObject& WorldCanvas(sr::Runtime& rt, sr::Transform& parent, const std::string& name, glm::vec3 at,
                            glm::vec2 canvasSize, float worldWidth) {
  sr::GameObject& go = rt.CreateGameObject(name, &parent);
  go.transform().SetLocalPosition(at);
  auto& canvas = go.AddComponent<sr::Canvas>();
  canvas.renderMode = sr::CanvasRenderMode::WorldSpace;
  canvas.worldSize = canvasSize;
  // One factor serves both axes, so height follows from the canvas shape: 600 x 120 at 3.6 wide
  // gives 0.006 per unit and a label 0.72 high. canvasSize.x must not be zero.
  canvas.worldUnitsPerUnit = worldWidth / canvasSize.x;
  canvas.faceCamera = true;
  return go;
}

// Bands stay apart only if callers pass ranges that do not overlap; nothing here checks them.
sr::Text& BandLabel(sr::Runtime& rt, sr::GameObject& canvas, const std::string& name, float bottom, float top,
                    float fontSize, glm::vec4 color, float outline) {
  sr::GameObject& go = rt.CreateGameObject(name, &canvas.transform());
  auto& rect = go.AddComponent<sr::RectTransform>();
  rect.anchorMin = {0.0f, bottom};
  rect.anchorMax = {1.0f, top};
  // With no extra size the rect is exactly its anchors: 0.28 to 0.72 of a 300-unit canvas is 132
  // units high.
  rect.sizeDelta = {0.0f, 0.0f};
  auto& text = go.AddComponent<sr::Text>();
  text.fontSize = fontSize;
  text.color = color;
  text.outlineWidth = outline;
  text.outlineColor = Rgb(0x14102A);
  return text;
}

sr::Image& LabelPlate(sr::Runtime& rt, sr::GameObject& canvas, glm::vec4 color) {
  sr::GameObject& go = rt.CreateGameObject("Pill", &canvas.transform());
  go.AddComponent<sr::RectTransform>().StretchToParent();
  auto& image = go.AddComponent<sr::Image>();
  image.shape = sr::ImageShape::RoundedRectangle;
  // In canvas units and fixed: on a 130-high canvas it is nearly half the height, which gives the
  // pill its round ends.
  image.cornerRadius = 60.0f;
  image.color = color;
  return image;
}

}  // namespace content::objects
