// Gate model. The frame is white and chunky so the coloured panel between the posts is what the
// eye reads; the panel is a Quad so it draws as one flat translucent sheet.
#include "content/models/gate_model.h"

#include "content/models/model_kit.h"

namespace content {

namespace {
constexpr float kPost = 0.28f;
}

sr::GameObject& BuildGate(sr::Runtime& runtime, sr::Transform* parent, glm::vec4 panelColor, GateSize size) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject("Gate", parent);
  const PartLook frame = Look(Rgb(0xF7F7FA));
  const float halfW = size.width * 0.5f;
  for (int s = -1; s <= 1; s += 2) {
    const float x = static_cast<float>(s) * (halfW + kPost * 0.5f);
    AddPart(root, s < 0 ? "Post_L" : "Post_R", sr::MeshKind::RoundedBox,
            {{x, size.height * 0.5f, 0.0f}, {kPost, size.height, kPost}}, frame);
    AddPart(root, s < 0 ? "Foot_L" : "Foot_R", sr::MeshKind::RoundedBox,
            {{x, 0.06f, 0.0f}, {kPost * 1.8f, 0.12f, kPost * 1.8f}}, Look(Rgb(0xB8BCC8)));
  }
  AddPart(root, "Bar", sr::MeshKind::RoundedBox,
          {{0.0f, size.height + kPost * 0.5f, 0.0f}, {size.width + kPost * 3.0f, kPost, kPost * 1.1f}}, frame);
  PartLook panel{panelColor, {}, glm::vec2(1.0f), false, true};
  panel.color.a = kGatePanelAlpha;
  AddOwnPart(root, "Panel", sr::MeshKind::Quad, {{0.0f, size.height * 0.5f, 0.0f}, {size.width, size.height, 1.0f}},
             panel);
  AddPivot(root, "LabelAnchor", {0.0f, size.height * 0.55f, -0.1f});
  return root;
}

bool SetGatePanelColor(sr::GameObject& gate, glm::vec4 color) {
  sr::MeshRenderer* panel = FindRenderer(gate, "Panel");
  if (!panel) return false;
  color.a = kGatePanelAlpha;
  panel->material().color = color;
  return true;
}

}  // namespace content
