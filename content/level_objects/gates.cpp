// Power-up gates in level files. A gate reads at a glance: its whole panel and the floor strip under
// it are green or red, the count is the biggest thing on it with its sign in front, the kind and the
// per-hit multiplier sit above and below it, and the top bar wears the shared colour of the run.
#include "content/level_objects/gates.h"

#include "content/level_objects/object_kit.h"
#include "content/models/gate_model.h"
#include "content/models/model_kit.h"
#include "content/models/shared_materials.h"
#include "engine/physics/box_collider.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/level/gate.h"
#include "game/level/gate_colored.h"

namespace content {

namespace {

using nlohmann::json;
using objects::kFacingSquad;

constexpr float kGateHeight = 2.6f;
constexpr float kDefaultGateWidth = 3.6f;
constexpr float kDefaultGap = 0.8f;

// The shared colour of every gate's top bar: one material per runtime, recoloured by the gates.
struct GateNetMaterial : sr::RuntimeSystem {
  sr::MaterialPtr material = SharedMaterials::Make(Look(Rgb(0xFFFFFF)));
};

struct GateValues {
  game::Gate_Powerup_Type kind = game::Gate_Powerup_Type::Power;
  float count = 0.0f;
  float multiplier = 1.0f;
};

GateValues ReadGate(const json& p) {
  GateValues g;
  const std::string kind = p.value("kind", std::string("power"));
  g.kind = kind == "range"      ? game::Gate_Powerup_Type::Range
           : kind == "fireRate" ? game::Gate_Powerup_Type::FireRate
                                : game::Gate_Powerup_Type::Power;
  g.count = p.value("count", 0.0f);
  g.multiplier = p.value("multiplier", 1.0f);
  return g;
}

bool CheckOneGate(const json& params, std::string* error, std::initializer_list<std::string_view> extraKeys) {
  std::vector<std::string_view> keys = {"kind", "count", "multiplier"};
  keys.insert(keys.end(), extraKeys.begin(), extraKeys.end());
  ParamsCheck check(params, error);
  if (check.ok() && params.is_object())
    for (auto it = params.begin(); it != params.end(); ++it)
      if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) check.Fail("has an unknown key \"" + it.key() + "\"");
  return check.Required("kind")
      .OneOf("kind", {"power", "range", "fireRate"})
      .Required("count")
      .Float("count", -1000.0f, 1000.0f)
      .Float("multiplier", -100.0f, 100.0f)
      .Float("width", 1.0f, 10.0f)
      .ok();
}

sr::Image& Pill(sr::Runtime& rt, sr::GameObject& canvas, const std::string& name, glm::vec2 anchor, glm::vec2 size) {
  auto& go = rt.CreateGameObject(name, &canvas.transform());
  auto& rect = go.AddComponent<sr::RectTransform>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.sizeDelta = size;
  auto& image = go.AddComponent<sr::Image>();
  image.shape = sr::ImageShape::RoundedRectangle;
  image.cornerRadius = size.y * 0.5f;
  return image;
}

void SpanX(sr::Text& text, float left, float right) {
  if (auto* rect = text.gameObject().GetComponent<sr::RectTransform>()) {
    rect->anchorMin.x = left;
    rect->anchorMax.x = right;
  }
}

// One gate under `parent`, centred at `x`, facing the squad.
game::Gate_Colored& BuildOneGate(sr::Runtime& rt, sr::Transform& parent, float x, float width, const GateValues& values) {
  SharedMaterials& looks = rt.GetOrAddSystem<SharedMaterials>();
  sr::GameObject& go = BuildGate(rt, &parent, Rgb(0x2EE66B), {width, kGateHeight});
  go.name = "Gate_" + std::string(game::GatePowerupName(values.kind));
  go.transform().SetLocalPosition({x, 0.0f, 0.0f});
  go.transform().SetLocalRotation(kFacingSquad);

  auto& gate = go.AddComponent<game::Gate_Colored>();
  gate.Gate_Powerup_Type = values.kind;
  gate.Total_Count = values.count;
  gate.Multiplier = values.multiplier;
  gate.GreenMaterial = looks.Get({Rgb(0x22E05A, kGatePanelAlpha), {}, glm::vec2(1.0f), false, true});
  gate.RedMaterial = looks.Get({Rgb(0xFF2E3E, kGatePanelAlpha), {}, glm::vec2(1.0f), false, true});
  gate.color1 = Rgb(0xFFFFFF);
  gate.color2 = Rgb(0x6EE7FF);
  gate.color3 = Rgb(0xFFD23F);
  gate.color4 = Rgb(0xFF5CF0);
  gate.Net_Material = rt.GetOrAddSystem<GateNetMaterial>().material;
  if (sr::MeshRenderer* bar = FindRenderer(go, "Bar")) bar->SetSharedMaterial(gate.Net_Material);
  gate.meshRenderer_1 = FindRenderer(go, "Panel");
  // A glowing strip on the road under the gate: the colour still reads when the panel is edge-on.
  gate.meshRenderer_2 = &AddPart(go, "Floor", sr::MeshKind::Box, {{0.0f, 0.02f, 0.0f}, {width, 0.04f, 1.4f}},
                                 Look(Rgb(0x22E05A)));

  auto& box = go.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({width, kGateHeight, 0.4f});
  box.SetCenter({0.0f, kGateHeight * 0.5f, 0.0f});
  auto& pop = go.AddComponent<sr::TweenAnimation>();
  pop.id = game::Gate_Colored::PopTweenId;
  pop.preset = sr::TweenPreset::Punch;
  pop.value = glm::vec3(0.12f);
  pop.duration = 0.18f;
  pop.autoplay = false;

  // Labels: kind on top, the count big in the middle on a green or red pill, the multiplier below.
  constexpr glm::vec2 kCanvas{400.0f, 300.0f};
  sr::GameObject& canvas =
      objects::WorldCanvas(rt, go.transform(), "Label", {0.0f, kGateHeight * 0.52f, -0.2f}, kCanvas, width * 0.95f);
  gate.image_1 = &Pill(rt, canvas, "CountBack", {0.5f, 0.5f}, {330.0f, 130.0f});
  gate.image_2 = &Pill(rt, canvas, "MultiplierBack", {0.5f, 0.13f}, {230.0f, 66.0f});
  gate.Text_Powerup_Type = &objects::BandLabel(rt, canvas, "Kind", 0.76f, 1.0f, 60.0f);
  gate.Text_Total_Count = &objects::BandLabel(rt, canvas, "Count", 0.28f, 0.72f, 118.0f, glm::vec4(1.0f), 12.0f);
  // The multiplier, with its meaning small beside it: each hit adds it.
  sr::Text& per = objects::BandLabel(rt, canvas, "Multiplier", 0.02f, 0.24f, 50.0f);
  per.alignment = sr::TextAlignment::MiddleRight;
  SpanX(per, 0.2f, 0.58f);
  gate.Text_Multiplier = &per;
  sr::Text& hint = objects::BandLabel(rt, canvas, "PerHit", 0.02f, 0.24f, 36.0f, Rgb(0xFFFFFF), 6.0f);
  hint.alignment = sr::TextAlignment::MiddleLeft;
  hint.text = " /hit";
  SpanX(hint, 0.58f, 0.85f);
  return gate;
}

}  // namespace

bool CheckGateParams(const json& params, std::string* error) { return CheckOneGate(params, error, {"width"}); }

bool CheckGatePairParams(const json& params, std::string* error) {
  ParamsCheck check(params, error);
  check.OnlyKeys({"left", "right", "width", "gap"}).Required("left").Required("right").Float("width", 1.0f, 10.0f)
      .Float("gap", 0.0f, 4.0f);
  if (!check.ok()) return false;
  for (const char* side : {"left", "right"}) {
    std::string why;
    if (!params[side].is_object()) {
      if (error) *error = std::string("\"") + side + "\" must be an object of gate params";
      return false;
    }
    if (!CheckOneGate(params[side], &why, {})) {
      if (error) *error = std::string("\"") + side + "\" " + why;
      return false;
    }
  }
  return true;
}

void AddPowerGateObjectTypes(LevelBuilder& builder) {
  builder.AddObjectType("gate", CheckGateParams, [](sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
    BuildOneGate(rt, at.transform(), 0.0f, o.params.value("width", kDefaultGateWidth), ReadGate(o.params));
  });
  builder.AddObjectType("gate_pair", CheckGatePairParams,
                        [](sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
                          at.AddComponent<game::Gate>();
                          const float width = o.params.value("width", kDefaultGateWidth);
                          const float offset = (width + o.params.value("gap", kDefaultGap)) * 0.5f;
                          // The camera looks along -Z, so the player's left is +X.
                          BuildOneGate(rt, at.transform(), offset, width, ReadGate(o.params["left"]));
                          BuildOneGate(rt, at.transform(), -offset, width, ReadGate(o.params["right"]));
                        });
}

void AddGateObjectTypes(LevelBuilder& builder) {
  AddPowerGateObjectTypes(builder);
  AddWallObjectTypes(builder);
  AddFinishObjectTypes(builder);
  AddSceneryObjectTypes(builder);
}

}  // namespace content
