// Wooden walls in level files: a wall of planks between two posts, each plank its own body so it can
// fly, a health bar with the number on it above the wall, and the passage the break opens.
// The wall is two levels below the level root (root > entry > wall), so its great-grandparent is the
// level container and the flying planks stay where they broke whatever the level does next.
#include <fmt/format.h>

#include "content/level_objects/gates.h"
#include "content/level_objects/object_kit.h"
#include "content/models/model_kit.h"
#include "content/models/obstacle_models.h"
#include "content/ui/ui_kit.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"
#include "game/level/health_text.h"
#include "game/level/level.h"
#include "game/level/wood_wall.h"
#include "game/level/wood_wall_passage.h"

namespace content {

namespace {

using nlohmann::json;

// Turns a "wood_wall" level entry into a breakable wall, in three stages. The params check rejects
// bad values on their own, the level-wide check compares "wallGroup" with the size of the wall
// table, and the builder then assembles collider, planks, passage and bar around one health value.
// The builder reads params without testing types or ranges, so it relies on the params check
// having run first.
constexpr float kDefaultWallHealth = 4.0f;
constexpr float kWallHeight = 2.4f;
constexpr int kMaxWallGroup = 99;

// An explicit "health" wins, then the default when no group is named, then the table. A group past
// the end falls back to the last entry: group 5 of a 3-entry table logs an error and uses entry 2.
float WallHealth(const sr::GameObject& level, const LevelObject& o) {
  if (o.params.contains("health")) return o.params["health"].get<float>();
  if (!o.params.contains("wallGroup")) return kDefaultWallHealth;
  const int group = o.params["wallGroup"].get<int>();
  const game::Level* lv = level.GetComponent<game::Level>();
  // A level object without a Level component is treated like an empty table, so the wall still
  // gets the default health.
  const auto* list = lv ? &lv->WallData.WallDataList : nullptr;
  if (!list || list->empty()) {
    sr::Log::Error("Level {}: a wooden wall reads wall group {} of an empty wall table; health {}", level.name, group,
                   kDefaultWallHealth);
    return kDefaultWallHealth;
  }
  if (static_cast<std::size_t>(group) >= list->size()) {
    sr::Log::Error("Level {}: a wooden wall reads wall group {} of a table of {}; using the last entry", level.name,
                   group, list->size());
    return static_cast<float>(list->back().healthAmount);
  }
  return static_cast<float>((*list)[static_cast<std::size_t>(group)].healthAmount);
}

// The bar: a dark track with a red fill and the health number over it, kept in step by the slider.
void BuildHealthBar(sr::Runtime& rt, game::Wood_Wall& wall, float width, float health) {
  sr::GameObject& canvas = objects::WorldCanvas(rt, wall.transform(), "Canvas", {0.0f, kWallHeight + 0.55f, 0.0f},
                                                {400.0f, 110.0f}, std::min(width, 3.2f));
  auto& track = ui_kit::Shape(rt, canvas, "Bar", sr::ImageShape::RoundedRectangle, Rgb(0x14102A, 0.85f), {0.5f, 0.5f},
                              {0, 0}, {400, 110}, 55);
  // With the anchors stretched to the track's corners, the -16 is a margin rather than a size: 400
  // x 110 leaves 384 x 94, 8 units free on each side. The fill's radius of 47 is half of that 94.
  auto& area = ui_kit::Place(rt, track.gameObject(), "Fill_Area", {0.5f, 0.5f}, {0, 0}, {-16, -16});
  area.anchorMin = {0.0f, 0.0f};
  area.anchorMax = {1.0f, 1.0f};
  auto& fill = ui_kit::Shape(rt, area.gameObject(), "Fill", sr::ImageShape::RoundedRectangle, Rgb(0xFF4A3D),
                             {0.0f, 0.0f}, {0, 0}, {0, 0}, 47);
  auto* fillRect = fill.gameObject().GetComponent<sr::RectTransform>();
  // Anchors and pivot sit on the left edge, so the fill grows and shrinks from the right while its
  // left end stays put.
  fillRect->anchorMin = {0.0f, 0.0f};
  fillRect->anchorMax = {0.0f, 1.0f};
  fillRect->pivot = {0.0f, 0.5f};
  auto& number = objects::BandLabel(rt, canvas, "Health", 0.0f, 1.0f, 84.0f, glm::vec4(1.0f), 9.0f);
  auto& slider = track.gameObject().AddComponent<sr::Slider>();
  slider.fillRect = fillRect;
  slider.interactable = false;
  // Full at the wall's starting health, whatever it is.
  slider.SetRange(0.0f, std::max(health, 0.1f) * game::Wood_Wall::BarPerHealth);
  sr::Text* label = &number;
  // The slider runs in health times BarPerHealth, so the division gives the label plain health
  // again. It is attached before SetValue below so that the first value can reach the label too.
  slider.onValueChanged.Add(number, [label](float v) { game::ShowF1(label, v / game::Wood_Wall::BarPerHealth); });
  slider.SetValue(slider.maxValue());
  wall.Canvas = &canvas;
}

void BuildWoodWall(sr::Runtime& rt, sr::GameObject& level, sr::GameObject& at, const LevelObject& o) {
  const float width = o.params.value("width", 4.0f);
  const float health = WallHealth(level, o);
  sr::GameObject& go = rt.CreateGameObject("Wood_Wall", &at.transform());
  auto& wall = go.AddComponent<game::Wood_Wall>();
  wall.health = health;
  auto& box = go.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  // Half a unit wider than the planks: width 4 gives a 4.5 wide trigger. The centre is raised by
  // half the height, which puts its bottom at the wall's y = 0.
  box.SetSize({width + 0.5f, kWallHeight, 0.6f});
  box.SetCenter({0.0f, kWallHeight * 0.5f, 0.0f});

  sr::GameObject& model = BuildPlankWall(rt, &go.transform(), {width, kWallHeight, o.params.value("planks", 5)});
  // Only the model is turned; the trigger, the passage and the bar keep the wall's own
  // orientation.
  model.transform().SetLocalRotation(objects::kFacingSquad);
  // Planks are picked by name prefix, so BuildPlankWall must keep naming them "Plank_..."; a part
  // with another name gets no body and stays standing.
  for (sr::Transform* child : model.transform().children())
    if (child->gameObject().name.rfind("Plank_", 0) == 0) {
      auto& body = child->gameObject().AddComponent<sr::Rigidbody>();
      // With gravity on, the planks would drop out of the wall before anything hit it.
      body.useGravity = false;
    }

  sr::GameObject& passage = rt.CreateGameObject("Passage", &go.transform());
  passage.AddComponent<game::Wood_Wall_Passage>();
  auto& gap = passage.AddComponent<sr::BoxCollider>();
  gap.SetIsTrigger(true);
  // Copies the wall's trigger, so a change to that box's size or centre carries over to the
  // passage.
  gap.SetSize(box.size);
  gap.SetCenter(box.center);
  wall.BoxCollider_Gate = &gap;
  BuildHealthBar(rt, wall, width, health);
}

}  // namespace

bool CheckWoodWallParams(const json& params, std::string* error) {
  ParamsCheck check(params, error);
  check.OnlyKeys({"health", "wallGroup", "width", "planks"})
      .Float("health", 0.1f, 100000.0f)
      .Int("wallGroup", 0, kMaxWallGroup)
      .Float("width", 1.0f, 10.0f)
      .Int("planks", 1, 12);
  // WallHealth would silently ignore the group if both were given. Testing ok() first keeps an
  // earlier error from being followed by this one.
  if (check.ok() && params.contains("health") && params.contains("wallGroup"))
    check.Fail("takes \"health\" or \"wallGroup\", not both");
  return check.ok();
}

// Needs the whole level, because a params check sees one entry without the wall table. Entries
// with malformed params are skipped here, since CheckWoodWallParams deals with those.
std::vector<std::string> CheckGateObjectsInLevel(const LevelFile& level) {
  std::vector<std::string> out;
  const std::size_t groups = level.wallData.WallDataList.size();
  for (std::size_t i = 0; i < level.objects.size(); ++i) {
    const LevelObject& o = level.objects[i];
    if (o.type != "wood_wall" || !o.params.is_object() || !o.params.contains("wallGroup") ||
        !o.params["wallGroup"].is_number_integer())
      continue;
    // Read as long long so that a number too big for int is compared at its real value.
    const long long group = o.params["wallGroup"].get<long long>();
    // Groups count from 0: with 3 entries, 2 passes and 3 is reported. Negative values are left to
    // the range check.
    if (group >= 0 && static_cast<std::size_t>(group) >= groups)
      out.push_back(fmt::format("object {} (wood_wall) \"wallGroup\" {} is past the end of \"wallData\" ({} entries)", i,
                                group, groups));
  }
  return out;
}

void AddWallObjectTypes(LevelBuilder& builder) { builder.AddObjectType("wood_wall", CheckWoodWallParams, BuildWoodWall); }

}  // namespace content
