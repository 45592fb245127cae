// The end of a level in level files: the merge gate, the final-stage podium, the markers of the bonus
// run, the squad's BonusChooser with its reward label, and the human figure some enemies carry.
// Markers run from cool to hot colours as their value grows, so the best stretch of the run reads
// before its number does.
#include <algorithm>

#include <fmt/format.h>

#include "content/level_objects/gates.h"
#include "content/level_objects/object_kit.h"
#include "content/models/insect_model.h"
#include "content/models/model_kit.h"
#include "content/squad_builder.h"
#include "engine/anim/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/tween/tween_animation.h"
#include "game/level/bonus_chooser.h"
#include "game/level/bonus_item.h"
#include "game/level/final_gate.h"
#include "game/level/final_stage.h"
#include "game/level/level_human.h"
#include "game/level/rotate.h"
#include "game/player/levels_ref.h"

namespace content {

namespace {

using nlohmann::json;
using objects::kFacingSquad;

// The pillars, orbs, arch, veil and label are all placed from this height, so changing it moves
// them together. The trigger box does not use it: its height is a separate 3.0.
constexpr float kMergeGateHeight = 3.6f;

// Everything hangs off a new "Final_Gate" child, so the entry's own object keeps only its
// placement. Width drives the trigger, the pillar spacing, the arch and the veil alike, which
// keeps what the player sees in line with what the collider covers.
void BuildMergeGate(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  const float width = o.params.value("width", 10.0f);
  sr::GameObject& go = rt.CreateGameObject("Final_Gate", &at.transform());
  go.AddComponent<game::Final_Gate>();
  auto& box = go.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({width, 3.0f, 1.0f});
  // Half of the 3.0 height, which puts the bottom of the box on the road.
  box.SetCenter({0.0f, 1.5f, 0.0f});

  const PartLook pillar = Look(Rgb(0x7B4DFF));
  const PartLook glow{Rgb(0xC9B5FF), {}, glm::vec2(1.0f), false, false, Rgb(0x4A2AA0)};
  for (int s = -1; s <= 1; s += 2) {
    // Half a pillar's thickness (0.35) is added so the pillars stand outside the opening. At width
    // 10 they sit at x = -5.35 and 5.35, with their inner faces on the trigger's edges at -5 and
    // 5.
    const float x = static_cast<float>(s) * (width * 0.5f + 0.35f);
    AddPart(go, s < 0 ? "Pillar_L" : "Pillar_R", sr::MeshKind::RoundedBox,
            {{x, kMergeGateHeight * 0.5f, 0.0f}, {0.7f, kMergeGateHeight, 0.7f}}, pillar, true);
    AddPart(go, s < 0 ? "Orb_L" : "Orb_R", sr::MeshKind::Sphere, {{x, kMergeGateHeight + 0.45f, 0.0f}, glm::vec3(0.8f)},
            glow);
  }
  // The extra 1.4 is two pillar thicknesses, so the arch ends flush with the outer faces: at width
  // 10 it is 11.4 long and reaches 5.7 to each side.
  AddPart(go, "Arch", sr::MeshKind::RoundedBox, {{0.0f, kMergeGateHeight + 0.1f, 0.0f}, {width + 1.4f, 0.6f, 0.6f}},
          pillar);
  // The centre at 0.45 and the size at 0.9 of the gate height go together: 1.62 and 3.24, so the
  // veil starts at y = 0. Change one and the other must follow.
  AddPart(go, "Veil", sr::MeshKind::Quad, {{0.0f, kMergeGateHeight * 0.45f, 0.0f}, {width, kMergeGateHeight * 0.9f, 1.0f},
                                           kFacingSquad},
          {Rgb(0xA58BFF, 0.35f), {}, glm::vec2(1.0f), false, true});
  // Small enough that the squad stays in sight while it runs under the arch.
  sr::GameObject& label = objects::WorldCanvas(rt, go.transform(), "Label", {0.0f, kMergeGateHeight + 0.1f, 0.4f},
                                               {600.0f, 120.0f}, std::min(width * 0.4f, 3.6f));
  objects::BandLabel(rt, label, "Text", 0.0f, 1.0f, 96.0f, Rgb(0xFFFFFF), 10.0f).text = "MERGE";
}

// A wrapped present: what the podium shows once every skin is taken.
sr::GameObject& BuildGift(sr::Runtime& rt, sr::Transform& parent) {
  // The origin is at the base, so the gift can stand directly on the turntable. It is returned
  // active; hiding it is left to the caller.
  sr::GameObject& gift = rt.CreateGameObject("Gift", &parent);
  AddPart(gift, "Box", sr::MeshKind::RoundedBox, {{0.0f, 0.55f, 0.0f}, glm::vec3(1.1f)}, Look(Rgb(0xFF4F8B)), true);
  const PartLook ribbon = Look(Rgb(0xFFD23F));
  // At 1.14 against the box's 1.1, the ribbons stand 0.02 proud of each face they cross. At equal
  // sizes the surfaces would coincide and flicker.
  AddPart(gift, "Ribbon_X", sr::MeshKind::Box, {{0.0f, 0.55f, 0.0f}, {1.14f, 1.14f, 0.22f}}, ribbon);
  AddPart(gift, "Ribbon_Z", sr::MeshKind::Box, {{0.0f, 0.55f, 0.0f}, {0.22f, 1.14f, 1.14f}}, ribbon);
  AddPart(gift, "Bow", sr::MeshKind::Sphere, {{0.0f, 1.2f, 0.0f}, {0.5f, 0.3f, 0.5f}}, ribbon);
  return gift;
}

// Builds every possible display piece up front and hides them all, then hands them to Final_Stage
// through Spiders and Gift. The scale sits on the stage root, so podium, insects and gift grow
// together.
void BuildFinalStage(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  sr::GameObject& go = rt.CreateGameObject("Final_Stage", &at.transform());
  go.transform().SetLocalScale(glm::vec3(o.params.value("scale", 1.0f)));
  auto& stage = go.AddComponent<game::Final_Stage>();
  AddPart(go, "Podium", sr::MeshKind::Cylinder, {{0.0f, 0.3f, 0.0f}, {2.8f, 0.6f, 2.8f}}, Look(Rgb(0xFFFFFF)), true);
  // The rim's top is at 0.62 + 0.04 = 0.66, the height of the turntable pivot below. Move both
  // together, or the insects float or sink.
  AddPart(go, "Rim", sr::MeshKind::Cylinder, {{0.0f, 0.62f, 0.0f}, {3.0f, 0.08f, 3.0f}}, Look(Rgb(0xFFD23F)));
  // What stands on the podium turns slowly, so it shows itself from every side.
  sr::GameObject& turntable = AddPivot(go, "Turntable", {0.0f, 0.66f, 0.0f});
  auto& spin = turntable.AddComponent<game::Rotate>();
  spin.eulerAngles = {0.0f, 45.0f, 0.0f};
  // Skins are the look rows from LeaderRowOffset to the end of the table; the rows before it get
  // no insect here.
  const int skins = kPlayerInsectRows - game::Levels_Ref::LeaderRowOffset;
  for (int skin = 0; skin < skins; ++skin) {
    const PlayerInsectLook look = LookOfRow(skin + game::Levels_Ref::LeaderRowOffset);
    // Parented to the turntable and not the stage, so the insect turns with it.
    sr::GameObject& insect = BuildInsect(rt, look.kind, &turntable.transform());
    insect.name = fmt::format("Spider_{:02d}", skin);
    insect.transform().SetLocalScale(glm::vec3(1.8f * look.scale));
    insect.SetActive(false);
    // The position in Spiders is the skin number: entry 0 is row LeaderRowOffset, entry 1 the row
    // after it. Skipping or reordering a skin in this loop would shift all later ones.
    stage.Spiders.emplace_back(&insect);
  }
  sr::GameObject& gift = BuildGift(rt, turntable.transform());
  gift.SetActive(false);
  stage.Gift = &gift;
}

// Values 1 to 6 each get their own colour, and higher ones share the last: value 3 gives index 2
// (yellow), while 100 gives 99, clamped to 5 (purple).
glm::vec4 MarkerColor(int value) {
  static constexpr std::uint32_t kHeat[] = {0x4FC3F7, 0x4DD68C, 0xFFD23F, 0xFF9A3D, 0xFF4F6D, 0xC36BFF};
  // The size is cast to int because std::clamp needs its three arguments to be of one type.
  const int i = std::clamp(value - 1, 0, static_cast<int>(std::size(kHeat)) - 1);
  return Rgb(kHeat[i]);
}

void BuildBonusMarker(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  // Read without a fallback: indexing a const json object with a missing key is undefined, so this
  // relies on CheckBonusMarkerParams having required "value".
  const int value = o.params["value"].get<int>();
  const float width = o.params.value("width", 10.0f);
  sr::GameObject& go = rt.CreateGameObject("BonusItem", &at.transform());
  auto& item = go.AddComponent<game::BonusItem>();
  item.BonusValue = value;
  auto& box = go.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  // The trigger is only 0.6 deep on a band 2.2 deep, so it is met near the middle of the painted
  // strip and not at its edge.
  box.SetSize({width, 2.0f, 0.6f});
  box.SetCenter({0.0f, 1.0f, 0.0f});
  auto& pulse = go.AddComponent<sr::TweenAnimation>();
  // The id comes from BonusItem so that both sides name the same tween. With autoplay off below,
  // the pulse waits to be started.
  pulse.id = game::BonusItem::PulseTweenId;
  pulse.preset = sr::TweenPreset::Pulse;
  pulse.value = glm::vec3(0.25f);
  pulse.duration = 0.15f;
  pulse.loops = 1;
  pulse.autoplay = false;

  const glm::vec4 color = MarkerColor(value);
  AddPart(go, "Band", sr::MeshKind::Box, {{0.0f, 0.03f, 0.0f}, {width, 0.06f, 2.2f}}, {color, {}, glm::vec2(1.0f), false});
  // Slightly taller than the band (0.08 against 0.06) and overlapping its +Z end by 0.01, so no
  // gap or shared top surface shows between them.
  AddPart(go, "Edge", sr::MeshKind::Box, {{0.0f, 0.04f, 1.15f}, {width, 0.08f, 0.12f}}, Look(Rgb(0xFFFFFF)));
  sr::GameObject& label =
      objects::WorldCanvas(rt, go.transform(), "Label", {0.0f, 0.8f, 0.0f}, {300.0f, 160.0f}, 2.4f);
  objects::BandLabel(rt, label, "Value", 0.0f, 1.0f, 140.0f, color, 14.0f).text = fmt::format("x{}", value);
}

}  // namespace

bool CheckMergeGateParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({"width"}).Float("width", 1.0f, 12.0f).ok();
}

bool CheckFinalStageParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({"scale"}).Float("scale", 0.2f, 5.0f).ok();
}

bool CheckBonusMarkerParams(const json& params, std::string* error) {
  // "value" is the one required key because the builder has a default for width but none for
  // value.
  return ParamsCheck(params, error).OnlyKeys({"value", "width"}).Required("value").Int("value", 1, 100)
      .Float("width", 1.0f, 12.0f).ok();
}

// Call it once per squad: each call adds another chooser and another label. The label is a child
// of the squad, so it follows without any code of its own.
game::BonusChooser& AddBonusChooser(sr::Runtime& rt, sr::GameObject& squad) {
  auto& chooser = squad.AddComponent<game::BonusChooser>();
  chooser.Bonus = 1;
  // High above the squad, clear of the markers' own numbers as it runs through them.
  sr::GameObject& label = objects::WorldCanvas(rt, squad.transform(), "Reward_Label", {0.0f, 3.2f, 0.0f},
                                               {400.0f, 150.0f}, 2.2f);
  sr::Text& text = objects::BandLabel(rt, label, "Reward_Text", 0.0f, 1.0f, 120.0f, Rgb(0xFFD23F), 14.0f);
  text.text = "";  // nothing until the first marker
  chooser.Reward_Text = &text;
  return chooser;
}

sr::GameObject& BuildHumanFigure(sr::Runtime& rt, sr::Transform* parent) {
  // Lives until the function returns, so the whole figure, including the HumanPose link at the
  // end, is put together inside one scope.
  BuildScope scope(rt);
  sr::GameObject& root = rt.CreateGameObject("Human", parent);
  auto& human = root.AddComponent<game::Level_Human>();
  const PartLook skin = Look(Rgb(0xF2C29B));
  const PartLook shirt = Look(Rgb(0x2F7BFF));
  const PartLook trousers = Look(Rgb(0x2A2F45));
  const PartLook hair = Look(Rgb(0x3A2414));
  // Both forms share the body; the arms and the tilt say which is which.
  auto body = [&](sr::GameObject& at) {
    // The feet are at y = 0 of whichever pivot is passed in, so a tilt of that pivot leans the
    // body from the ground and not from the waist.
    AddSegment(at, "Leg_L", {-0.08f, 0.0f, 0.0f}, {-0.08f, 0.38f, 0.0f}, 0.11f, trousers);
    AddSegment(at, "Leg_R", {0.08f, 0.0f, 0.0f}, {0.08f, 0.38f, 0.0f}, 0.11f, trousers);
    AddPart(at, "Torso", sr::MeshKind::RoundedBox, {{0.0f, 0.52f, 0.0f}, {0.3f, 0.32f, 0.18f}}, shirt);
    AddPart(at, "Head", sr::MeshKind::Sphere, {{0.0f, 0.8f, 0.0f}, glm::vec3(0.22f)}, skin);
    AddPart(at, "Hair", sr::MeshKind::Sphere, {{0.0f, 0.86f, 0.02f}, {0.23f, 0.13f, 0.23f}}, hair);
  };
  sr::GameObject& figure = AddPivot(root, "Figure");
  body(figure);
  // Arms up, waving for help.
  AddSegment(figure, "Arm_L", {-0.17f, 0.64f, 0.0f}, {-0.3f, 0.98f, 0.0f}, 0.08f, skin);
  AddSegment(figure, "Arm_R", {0.17f, 0.64f, 0.0f}, {0.3f, 0.98f, 0.0f}, 0.08f, skin);
  // The same string as the wriggle tween's id below and the state named in the header; rename them
  // together.
  figure.AddComponent<sr::Animator>().defaultState = "Struggle";
  auto& wriggle = figure.AddComponent<sr::TweenAnimation>();
  wriggle.id = "Struggle";
  wriggle.preset = sr::TweenPreset::Bob;
  wriggle.value = {0.0f, 0.08f, 0.0f};
  wriggle.duration = 0.22f;

  // The rest pose: slumped forward, arms hanging.
  sr::GameObject& pose = AddPivot(root, "Pose", glm::vec3(0.0f), Euler(-35.0f, 0.0f, 0.0f));
  // The pivot's -35 degrees about X lean the body towards -Z, the way it faces: the head's centre
  // goes from y = 0.8 to about 0.66 and 0.46 forward. Part names repeat under both pivots, so
  // search for a limb from its own pivot and not from the root.
  body(pose);
  AddSegment(pose, "Arm_L", {-0.17f, 0.64f, 0.0f}, {-0.2f, 0.34f, -0.04f}, 0.08f, skin);
  AddSegment(pose, "Arm_R", {0.17f, 0.64f, 0.0f}, {0.2f, 0.34f, -0.04f}, 0.08f, skin);
  human.HumanPose = &pose;
  return root;
}

// Each type name is registered with its check beside its builder. The builders do no range checks
// themselves, so a new param needs its rule in the check as well.
void AddFinishObjectTypes(LevelBuilder& builder) {
  builder.AddObjectType("merge_gate", CheckMergeGateParams, BuildMergeGate);
  builder.AddObjectType("final_stage", CheckFinalStageParams, BuildFinalStage);
  builder.AddObjectType("bonus_marker", CheckBonusMarkerParams, BuildBonusMarker);
}

}  // namespace content
