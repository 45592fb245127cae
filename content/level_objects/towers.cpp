// The tower family: money towers, tower pairs, cash pickups and merge grids, as level-file entries.
// Towers and pickups show their face to the squad (half a turn, as every level object); a grid is
// laid out in level space: cell 0 on the grid's position, the pen of stay locations beside the road.
#include "content/level_objects/towers.h"

#include <array>

#include "content/level_builder.h"
#include "content/level_objects/object_kit.h"
#include "content/models/grid_cell_model.h"
#include "content/models/model_kit.h"
#include "content/models/money_models.h"
#include "content/models/shared_materials.h"
#include "engine/physics/box_collider.h"
#include "engine/render/particle_effect.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/text.h"
#include "game/level/dual_tower.h"
#include "game/level/grid_area_manager.h"
#include "game/level/level_tower_money.h"
#include "game/level/money.h"

namespace content {

namespace {

using nlohmann::json;

using objects::kFacingSquad;

constexpr int kDefaultTowerReward = 25;
constexpr int kDefaultCashValue = 10;
constexpr float kDefaultPairSpacing = 3.2f;
constexpr MoneyTowerSize kTowerSize{4.5f, 1.6f};

// The five bands' bodies: the same note texture, tinted from fresh green to hot red as the towers
// get tougher, so a player reads a tower's band before its number.
constexpr std::array<std::uint32_t, game::Level_Tower_Money::BandCount> kBandTints{0x8CF08C, 0x6FD6FF, 0xB88CFF,
                                                                                  0xFFB347, 0xFF6B6B};

int IntParam(const json& params, const char* key, int fallback) {
  auto it = params.find(key);
  return it != params.end() && it->is_number_integer() ? it->get<int>() : fallback;
}
float FloatParam(const json& params, const char* key, float fallback) {
  auto it = params.find(key);
  return it != params.end() && it->is_number() ? it->get<float>() : fallback;
}

// A world-space number on a dark pill, `width` world units across, facing the camera.
sr::Text& BuildNumberLabel(sr::Runtime& rt, sr::Transform& parent, glm::vec3 at, float width) {
  sr::GameObject& go = objects::WorldCanvas(rt, parent, "Health_Label", at, {300.0f, 130.0f}, width);
  objects::LabelPlate(rt, go, Rgb(0x10301A, 0.75f));
  sr::Text& text = objects::BandLabel(rt, go, "Number", 0.0f, 1.0f, 112.0f, Rgb(0xFFFFFF), 10.0f);
  text.outlineColor = Rgb(0x10301A);
  return text;
}

// A burst of notes and coins, played on activation.
sr::ParticleEffect& AddCashBurst(sr::GameObject& go, float size) {
  auto& fx = go.AddComponent<sr::ParticleEffect>();
  fx.duration = 0.7f;
  fx.count = static_cast<int>(20.0f * size);
  fx.color = Rgb(0x6FE36F);
  fx.colorB = Rgb(0xFFD23F);
  fx.speed = 4.5f * size;
  fx.gravity = 10.0f;
  fx.size = 0.2f;
  return fx;
}


sr::GameObject& BuildTower(sr::Runtime& rt, sr::Transform& parent, int reward) {
  BuildScope scope(rt);
  sr::GameObject& root = BuildMoneyTower(rt, &parent, kTowerSize, /*withReward=*/true);
  root.name = "Money_Tower";
  root.transform().SetLocalRotation(kFacingSquad);

  auto& tower = root.AddComponent<game::Level_Tower_Money>();
  tower.Visual = FindPart(root, "Visual");
  tower.Tower_Model = &FindPart(root, "Tower_Model")->transform();
  tower.Tower_Model_Top = &FindPart(root, "Top")->transform();
  sr::GameObject& reward_ = *FindPart(root, "Money_Model");
  MakePickup(reward_, reward);
  tower.Money_Model = &reward_.transform();
  const glm::vec2 tiling{3.0f, kTowerSize.fullHeight / kCashTileHeight};
  for (std::size_t i = 0; i < tower.materials.size(); ++i)
    tower.materials[i] = SharedMaterials::Make(PartLook{Rgb(kBandTints[i]), "cash", tiling});

  sr::GameObject& sparks = rt.CreateGameObject("Cash_Spray", &root.transform());
  sparks.transform().SetLocalPosition({0.0f, 1.2f, -kTowerSize.diameter * 0.5f});
  AddCashBurst(sparks, 1.0f);
  sparks.SetActive(false);
  tower.particle_Systems.emplace_back(&sparks);

  // The tower's own label, in front of its foot where it never moves while the body shrinks.
  const glm::vec3 anchor = FindPart(root, "LabelAnchor")->transform().localPosition;
  BuildNumberLabel(rt, root.transform(), anchor + glm::vec3(0.0f, 0.35f, -0.25f), 1.9f);

  auto& box = root.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({kTowerSize.diameter + 0.2f, kTowerSize.fullHeight, kTowerSize.diameter + 0.2f});
  box.SetCenter({0.0f, kTowerSize.fullHeight * 0.5f, 0.0f});
  return root;
}

// ---------------------------------------------------------------- level-file entries

void BuildMoneyTowerEntry(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  BuildTower(rt, at.transform(), IntParam(o.params, "reward", kDefaultTowerReward));
}

void BuildTowerPair(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  at.AddComponent<game::Dual_Tower>();
  const float half = 0.5f * FloatParam(o.params, "spacing", kDefaultPairSpacing);
  const int reward = IntParam(o.params, "reward", kDefaultTowerReward);
  for (int side = -1; side <= 1; side += 2)
    BuildTower(rt, at.transform(), reward).transform().SetLocalPosition({static_cast<float>(side) * half, 0.0f, 0.0f});
}

void BuildCash(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  sr::GameObject& cash = BuildCashPickup(rt, &at.transform());
  cash.name = "Cash";
  cash.transform().SetLocalRotation(kFacingSquad);
  MakePickup(cash, IntParam(o.params, "value", kDefaultCashValue));
}

// The default grid: a 3 x 3 block of cells on the road (cell 0 front centre, where the squad stops;
// the cells next to it fill first) and a pen of four stay locations beside it at the road's edge,
// close enough that the grid camera shows the waiting insects and the cells together.
constexpr float kCell = 1.3f;
const std::array<glm::vec3, 9> kDefaultCells{{{0.0f, 0.0f, 0.0f},
                                              {-kCell, 0.0f, 0.0f},
                                              {kCell, 0.0f, 0.0f},
                                              {-kCell, 0.0f, -kCell},
                                              {0.0f, 0.0f, -kCell},
                                              {kCell, 0.0f, -kCell},
                                              {-kCell, 0.0f, -2.0f * kCell},
                                              {0.0f, 0.0f, -2.0f * kCell},
                                              {kCell, 0.0f, -2.0f * kCell}}};
const std::array<glm::vec3, 4> kDefaultStays{
    {{3.1f, 0.0f, 0.0f}, {4.3f, 0.0f, 0.0f}, {3.1f, 0.0f, -kCell}, {4.3f, 0.0f, -kCell}}};
constexpr glm::vec3 kDefaultSide{3.1f, 0.0f, 2.5f};

std::vector<glm::vec3> Points(const json& params, const char* key, const glm::vec3* fallback, std::size_t n) {
  std::vector<glm::vec3> out;
  auto it = params.find(key);
  if (it != params.end() && it->is_array()) {
    for (const json& p : *it) out.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
  } else {
    out.assign(fallback, fallback + n);
  }
  return out;
}

sr::GameObject& AddPoint(sr::Runtime& rt, sr::GameObject& parent, std::string name, glm::vec3 at) {
  sr::GameObject& go = rt.CreateGameObject(std::move(name), &parent.transform());
  go.transform().SetLocalPosition(at);
  return go;
}

void BuildMergeGrid(sr::Runtime& rt, sr::GameObject& level, sr::GameObject& at, const LevelObject& o) {
  auto& grid = at.AddComponent<game::Grid_Area_Manager>();
  grid.speed = FloatParam(o.params, "speed", grid.speed);
  grid._material_1 = SharedMaterials::Make(PartLook{Rgb(0xFFE45C), "grid", glm::vec2(1.0f), true, false, Rgb(0x3A3000)});
  grid._material_2 = SharedMaterials::Make(PartLook{Rgb(0x7FA6D9), "grid"});

  const float width = FloatParam(o.params, "width", 10.0f);
  auto& box = at.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({width, 3.0f, 1.0f});
  box.SetCenter({0.0f, 1.5f, 1.2f});  // just before cell 0: the squad is stopped as it reaches the row

  const std::vector<glm::vec3> cells = Points(o.params, "cells", kDefaultCells.data(), kDefaultCells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    sr::GameObject& cell = BuildGridCell(rt, &at.transform(), kCell * 0.94f);
    cell.name = "Cell_" + std::to_string(i);
    cell.transform().SetLocalPosition(cells[i]);
    grid.GridLocations.emplace_back(&cell.transform());
  }
  const std::vector<glm::vec3> stays = Points(o.params, "stayLocations", kDefaultStays.data(), kDefaultStays.size());
  for (std::size_t i = 0; i < stays.size(); ++i) {
    sr::GameObject& stay = AddPoint(rt, at, "Stay_" + std::to_string(i), stays[i]);
    // A round pad under each waiting place: the pen reads as "held for you".
    AddPart(stay, "Pad", sr::MeshKind::Cylinder, {{0.0f, 0.03f, 0.0f}, {1.15f, 0.06f, 1.15f}}, Look(Rgb(0x2F6FD0)));
    grid.InsectStayLocations.emplace_back(&stay.transform());
  }
  grid.Side = &AddPoint(rt, at, "Side", ParamVec3(o.params, "side", kDefaultSide)).transform();

  // Grids chain in file order: a later grid sleeps until the one before it is done.
  for (game::Grid_Area_Manager* earlier : level.GetComponentsInChildren<game::Grid_Area_Manager>(true)) {
    if (earlier == &grid || earlier->Second_Grid_Area_Manager) continue;
    earlier->Second_Grid_Area_Manager = &grid;
    at.SetActive(false);
    break;
  }
}

}  // namespace

game::Money& MakePickup(sr::GameObject& cash, int value) {
  auto& box = cash.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({1.5f, 1.4f, 1.5f});
  box.SetCenter({0.0f, 0.6f, 0.0f});
  auto& money = cash.AddComponent<game::Money>();
  money.CashValue = value;
  if (sr::GameObject* visual = FindPart(cash, "Visual")) {
    visual->transform().SetLocalScale(glm::vec3(1.4f));
    auto& turn = visual->AddComponent<sr::TweenAnimation>();
    turn.id = "Rotate";
    turn.preset = sr::TweenPreset::Spin;
    turn.value = {0.0f, 1.0f, 0.0f};
    turn.duration = 1.6f;
  }
  return money;
}

bool CheckMoneyTowerParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({"reward"}).Int("reward", 0, kMaxCashValue).ok();
}

bool CheckTowerPairParams(const json& params, std::string* error) {
  return ParamsCheck(params, error)
      .OnlyKeys({"reward", "spacing"})
      .Int("reward", 0, kMaxCashValue)
      .Float("spacing", 2.0f, 9.0f)
      .ok();
}

bool CheckCashParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({"value"}).Int("value", 0, kMaxCashValue).ok();
}

bool CheckMergeGridParams(const json& params, std::string* error) {
  return ParamsCheck(params, error)
      .OnlyKeys({"cells", "stayLocations", "side", "speed", "width"})
      .Vec3List("cells", kMinGridCells, kMaxGridPoints, kMaxGridOffset)
      .Vec3List("stayLocations", kMinStayLocations, kMaxGridPoints, kMaxGridOffset)
      .Vec3("side", kMaxGridOffset)
      .Float("speed", 1.0f, 100.0f)
      .Float("width", 1.0f, 40.0f)
      .ok();
}

void AddTowerObjectTypes(LevelBuilder& builder) {
  builder.AddObjectType("money_tower", CheckMoneyTowerParams, BuildMoneyTowerEntry);
  builder.AddObjectType("tower_pair", CheckTowerPairParams, BuildTowerPair);
  builder.AddObjectType("cash", CheckCashParams, BuildCash);
  builder.AddObjectType("merge_grid", CheckMergeGridParams, BuildMergeGrid);
}

void RegisterTowerTemplates(sr::Runtime& rt) {
  rt.RegisterPrefab(kCashBurstTemplate, [](sr::Runtime& r) -> sr::GameObject& {
    BuildScope scope(r);
    sr::GameObject& go = r.CreateGameObject(kCashBurstTemplate);
    AddCashBurst(go, 1.4f);  // it switches itself off when done: Cash_Manager hands it out again
    return go;
  });
}

}  // namespace content
