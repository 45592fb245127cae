// Enemy-family templates and level-file entries. Enemy insects face +Z, towards the squad running
// down the road; blocks show their front to +Z as every level object does. Labels float above what
// they count, face the camera and use the same dark pill, so a number always reads against the road.
#include "content/level_objects/enemies.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "content/level_builder.h"
#include "content/level_objects/gates.h"
#include "content/level_objects/object_kit.h"
#include "content/level_objects/towers.h"
#include "content/models/insect_kind.h"
#include "content/models/insect_gait.h"
#include "content/models/insect_model.h"
#include "content/models/model_kit.h"
#include "content/models/money_models.h"
#include "content/models/obstacle_models.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/particle_effect.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/text.h"
#include "game/combat/pet.h"
#include "game/combat/pet_controller.h"
#include "game/combat/shoot_point.h"
#include "game/level/break_logic.h"
#include "game/level/level.h"
#include "game/level/level_human.h"
#include "game/level/level_insect.h"
#include "game/level/money.h"

namespace content {

namespace {

using nlohmann::json;

struct EnemyKind {
  const char* name;
  InsectKind kind;
  float health;
  int level;
  float scale;
  bool human = false;  // carries a human figure on its back
};

// Ordinary kinds grow tougher with the index (a player meets kind k from skin k on); bonus kinds are
// a reward, so they fall quickly.
constexpr std::array<EnemyKind, kEnemyKinds> kOrdinary = {{
    {"Spider", InsectKind::Spider, 4.0f, 0, 0.85f},
    {"Ant", InsectKind::Ant, 7.0f, 0, 1.25f},
    {"Beetle", InsectKind::Beetle, 12.0f, 1, 1.25f},
    {"StagBeetle", InsectKind::StagBeetle, 18.0f, 1, 1.2f},
}};
constexpr std::array<EnemyKind, kBonusEnemyKinds> kBonus = {{
    {"Wasp", InsectKind::Wasp, 3.0f, 0, 1.25f, true},
    {"Ladybug", InsectKind::Ladybug, 5.0f, 0, 1.3f, true},
    {"Mantis", InsectKind::Mantis, 8.0f, 1, 1.15f, true},
}};

// ---------------------------------------------------------------- labels

// A world-space label: a dark pill with a big outlined number, `width` world units across.
// Enemies go without the pill: their label is hidden on its own when they fall, and a bare number
// with a heavy outline reads as well over the road.
sr::Text& BuildLabel(sr::Runtime& rt, sr::Transform& parent, const std::string& name, glm::vec3 at, float width,
                     bool pill = true) {
  sr::GameObject& go = objects::WorldCanvas(rt, parent, name, at, {260.0f, 120.0f}, width);
  if (pill) objects::LabelPlate(rt, go, Rgb(0x1B1030, 0.72f));
  sr::Text& text = objects::BandLabel(rt, go, "Number", 0.0f, 1.0f, 104.0f, Rgb(0xFFFFFF), pill ? 10.0f : 16.0f);
  text.outlineColor = Rgb(0x1B1030);
  return text;
}

// ---------------------------------------------------------------- enemy insects

// A human figure riding on the insect's back, facing the squad as the insect does.
void AddHuman(sr::Runtime& rt, sr::GameObject& on, float size) {
  sr::GameObject& human = BuildHumanFigure(rt, &on.transform());
  human.transform().SetLocalPosition({0.0f, 0.5f * size, -0.15f * size});
  human.transform().SetLocalRotation(Euler(0.0f, 180.0f, 0.0f));
  human.transform().SetLocalScale(glm::vec3(0.8f));
}

sr::GameObject& BuildEnemy(sr::Runtime& rt, const std::string& name, const EnemyKind& k) {
  BuildScope scope(rt);
  sr::GameObject& root = rt.CreateGameObject(name);
  const InsectSpec spec = EnemyInsectSpec(k.kind);
  const float size = spec.size * k.scale;

  // The capture animation shrinks this pivot, with the insect inside it, into the net.
  sr::GameObject& shrinkPivot = AddPivot(root, "Capture_Shrink");
  auto& shrink = shrinkPivot.AddComponent<sr::TweenAnimation>();
  shrink.id = game::Level_Insect::CaptureTweenId;
  shrink.preset = sr::TweenPreset::ScaleTo;
  shrink.value = glm::vec3(0.7f);
  shrink.duration = 0.3f;
  sr::GameObject& model = BuildInsect(rt, spec, &shrinkPivot.transform());
  model.transform().SetLocalScale(glm::vec3(k.scale));
  if (auto* anim = model.GetComponent<sr::Animator>()) anim->defaultState = "Idle";
  // An enemy stands where the level puts it: nothing in the game ever walks it, so its gait, which
  // would only hold the pose the model was built in, is off and costs nothing per frame.
  if (auto* gait = model.GetComponent<InsectGait>()) gait->SetEnabled(false);
  // A hit jolts the insect, so every bullet that lands is felt.
  auto& punch = model.AddComponent<sr::TweenAnimation>();
  punch.id = game::Level_Insect::HitTweenId;
  punch.preset = sr::TweenPreset::Punch;
  punch.value = glm::vec3(0.22f);
  punch.duration = 0.18f;
  punch.autoplay = false;

  // The nets: a small one stuck on the back once it is hurt, a big one wrapping it on capture.
  const PartLook net{Rgb(0xF4F8FF, 0.55f), {}, glm::vec2(1.0f), true, true};
  sr::GameObject& net1 = AddPivot(root, "NetBall_1", {0.0f, 0.55f * size, -0.25f * size});
  AddPart(net1, "Net", sr::MeshKind::Sphere, {{0, 0, 0}, glm::vec3(0.45f * size)}, net);
  sr::GameObject& net2 = AddPivot(root, "NetBall_2", {0.0f, 0.45f * size, 0.0f});
  AddPart(net2, "Net", sr::MeshKind::Sphere, {{0, 0, 0}, glm::vec3(1.35f * size)}, net);
  // ... while the big net spins round it.
  auto& spin = net2.AddComponent<sr::TweenAnimation>();
  spin.id = game::Level_Insect::CaptureTweenId;
  spin.preset = sr::TweenPreset::Spin;
  spin.value = {0.0f, 1.0f, 0.0f};
  spin.duration = 0.8f;

  if (k.human) AddHuman(rt, shrinkPivot, size);

  sr::Text& label = BuildLabel(rt, root.transform(), "Health", {0.0f, 1.05f * size + 0.6f, 0.0f}, 1.6f, false);

  auto& box = root.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({1.1f * size, 1.3f, 1.0f * size});
  box.SetCenter({0.0f, 0.65f, 0.0f});

  auto& insect = root.AddComponent<game::Level_Insect>();
  insect.Health = k.health;
  insect.Insect_Level = k.level;
  insect.Text_Visual = &label.transform().parent()->gameObject();
  insect.Text_Health = &label;
  insect.NetBall_1 = &net1.transform();
  insect.NetBall_2 = &net2.transform();
  return root;
}

// ---------------------------------------------------------------- blocks, cash and the pet

glm::vec4 BlockColor(const std::string& name) {
  if (name == "stone") return Rgb(0x9AA7B8);
  if (name == "gold") return Rgb(0xFFC93A);
  return Rgb(0xE29A58);
}

// A cash pickup worth `value`, as a block's reward or an enemy's drop.
sr::GameObject& BuildCashReward(sr::Runtime& rt, sr::Transform* parent, const char* name, int value) {
  sr::GameObject& cash = BuildCashPickup(rt, parent);
  cash.name = name;
  MakePickup(cash, value);
  return cash;
}

sr::GameObject& BuildBlockTemplate(sr::Runtime& rt) {
  BuildScope scope(rt);
  const glm::vec3 size{2.2f, 2.0f, 1.6f};
  sr::GameObject& root = BuildBlock(rt, nullptr, BlockColor("wood"), size);
  root.name = kBlockTemplate;
  if (sr::MeshRenderer* body = FindRenderer(root, "Body")) body->material().texture = "wood";
  sr::GameObject* visual = FindPart(root, "Visual");
  auto& punch = visual->AddComponent<sr::TweenAnimation>();
  punch.id = game::BreakLogic::HitTweenId;
  punch.preset = sr::TweenPreset::Punch;
  punch.value = glm::vec3(0.08f);
  punch.duration = 0.15f;
  punch.autoplay = false;

  // The reward waits inside the block and slides down to the road when it breaks.
  sr::GameObject& reward = BuildCashReward(rt, &root.transform(), "Money_Reward", kBlockCash);
  reward.transform().SetLocalPosition({0.0f, size.y * 0.5f, 0.0f});
  // Out of sight until the break, it starts spinning when the block breaks open.
  reward.ForEachInChildren<sr::TweenAnimation>([](sr::TweenAnimation& spin) { spin.autoplay = false; }, true);

  sr::GameObject& chips = rt.CreateGameObject("Break_FX", &root.transform());
  chips.transform().SetLocalPosition({0.0f, size.y * 0.5f, 0.0f});
  auto& fx = chips.AddComponent<sr::ParticleEffect>();
  fx.duration = 0.7f;
  fx.count = 26;
  fx.color = Rgb(0xE29A58);
  fx.colorB = Rgb(0x8A5A32);
  fx.speed = 6.0f;
  fx.gravity = 14.0f;
  fx.size = 0.32f;
  chips.SetActive(false);

  auto& box = root.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize(size);
  box.SetCenter({0.0f, size.y * 0.5f, 0.0f});
  auto& block = root.AddComponent<game::BreakLogic>();
  block.Money = &reward.transform();
  block.Visual = visual;
  block.particle_Systems.emplace_back(&chips);
  return root;
}

// A small glowing bee: the pet, and the one waiting in its pickup.
InsectSpec PetSpec() {
  InsectSpec s = GetInsectSpec(InsectKind::Wasp);
  s.name = "Pet";
  s.body = Rgb(0x7FF0FF);
  s.accent = Rgb(0x1E4A8A);
  s.size = 0.8f;
  s.glow = true;
  return s;
}

sr::GameObject& BuildPetPickupTemplate(sr::Runtime& rt) {
  BuildScope scope(rt);
  sr::GameObject& root = rt.CreateGameObject(kPetPickupTemplate);
  PartLook pad = Look(Rgb(0x36D6FF));
  pad.emission = Rgb(0x0A4A66);
  AddPart(root, "Pad", sr::MeshKind::Cylinder, {{0.0f, 0.05f, 0.0f}, {2.2f, 0.1f, 2.2f}}, pad);
  AddPart(root, "Ring", sr::MeshKind::Cylinder, {{0.0f, 0.07f, 0.0f}, {1.7f, 0.1f, 1.7f}}, Look(Rgb(0xFFFFFF)));
  sr::GameObject& bob = AddPivot(root, "Bob", {0.0f, 0.9f, 0.0f});
  auto& hover = bob.AddComponent<sr::TweenAnimation>();
  hover.id = "Bob";
  hover.preset = sr::TweenPreset::Bob;
  hover.value = {0.0f, 0.3f, 0.0f};
  hover.duration = 0.6f;
  auto& turn = bob.AddComponent<sr::TweenAnimation>();
  turn.id = "Rotate";
  turn.preset = sr::TweenPreset::Spin;
  turn.value = {0.0f, 1.0f, 0.0f};
  turn.duration = 2.5f;
  sr::GameObject& pet = BuildInsect(rt, PetSpec(), &bob.transform());
  pet.transform().SetLocalPosition({0.0f, -0.3f, 0.0f});
  pet.transform().SetLocalScale(glm::vec3(1.2f));
  AddPart(bob, "Bubble", sr::MeshKind::Sphere, {{0.0f, 0.05f, 0.0f}, glm::vec3(1.6f)},
          {Rgb(0xBFF4FF, 0.35f), {}, glm::vec2(1.0f), true, true});
  auto& box = root.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({2.0f, 2.0f, 1.6f});
  box.SetCenter({0.0f, 1.0f, 0.0f});
  root.AddComponent<game::Pet>();
  return root;
}

}  // namespace

std::string EnemyTemplate(int kind) {
  return std::string("Enemy_") + kOrdinary[static_cast<std::size_t>(std::clamp(kind, 0, kEnemyKinds - 1))].name;
}

std::string BonusEnemyTemplate(int kind) {
  return std::string("Enemy_Bonus_") + kBonus[static_cast<std::size_t>(std::clamp(kind, 0, kBonusEnemyKinds - 1))].name;
}

void RegisterEnemyTemplates(sr::Runtime& rt) {
  for (int i = 0; i < kEnemyKinds; ++i) {
    const std::string name = EnemyTemplate(i);
    const EnemyKind kind = kOrdinary[static_cast<std::size_t>(i)];
    rt.RegisterPrefab(name, [name, kind](sr::Runtime& r) -> sr::GameObject& { return BuildEnemy(r, name, kind); });
  }
  for (int i = 0; i < kBonusEnemyKinds; ++i) {
    const std::string name = BonusEnemyTemplate(i);
    const EnemyKind kind = kBonus[static_cast<std::size_t>(i)];
    rt.RegisterPrefab(name, [name, kind](sr::Runtime& r) -> sr::GameObject& { return BuildEnemy(r, name, kind); });
  }
  rt.RegisterPrefab(kHealthLabelTemplate, [](sr::Runtime& r) -> sr::GameObject& {
    BuildScope scope(r);
    sr::GameObject& root = r.CreateGameObject(kHealthLabelTemplate);
    BuildLabel(r, root.transform(), "Label", {0.0f, 2.75f, 0.0f}, 2.4f);
    return root;
  });
  rt.RegisterPrefab(kBlockTemplate, [](sr::Runtime& r) -> sr::GameObject& { return BuildBlockTemplate(r); });
  rt.RegisterPrefab(kCashDropTemplate, [](sr::Runtime& r) -> sr::GameObject& {
    BuildScope scope(r);
    return BuildCashReward(r, nullptr, kCashDropTemplate, kEnemyCash);
  });
  rt.RegisterPrefab(kPetPickupTemplate, [](sr::Runtime& r) -> sr::GameObject& { return BuildPetPickupTemplate(r); });
}

void FillEnemyInsectTables(game::Levels_Ref& levelsRef) {
  levelsRef.Insects_For_Level.clear();
  levelsRef.Insects_For_Bonus_Level.clear();
  for (int i = 0; i < kEnemyKinds; ++i) levelsRef.Insects_For_Level.push_back(EnemyTemplate(i));
  for (int i = 0; i < kBonusEnemyKinds; ++i) levelsRef.Insects_For_Bonus_Level.push_back(BonusEnemyTemplate(i));
}

sr::GameObject& BuildPetCompanion(sr::Runtime& rt, sr::Transform& squad) {
  BuildScope scope(rt);
  sr::GameObject& go = rt.CreateGameObject("Pet", &squad);
  // Hovering at the leader's right shoulder, a little ahead, so its bullets clear the squad.
  go.transform().SetLocalPosition({1.55f, 0.45f, 0.3f});
  sr::GameObject& model = BuildInsect(rt, PetSpec(), &go.transform());
  sr::GameObject& muzzle = AddPivot(model, "Muzzle", {0.0f, 0.3f, 0.6f});
  muzzle.AddComponent<game::Shoot_Point>();
  model.SetActive(false);  // first child: shown when the pet joins
  go.AddComponent<game::Pet_Controller>();
  return go;
}

// ---------------------------------------------------------------- level-file entries

bool CheckBlockParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({"color"}).OneOf("color", {"wood", "stone", "gold"}).ok();
}

bool CheckEnemyParams(const json& params, std::string* error) {
  ParamsCheck check(params, error);
  check.OnlyKeys({"kind", "bonus", "health", "level", "human"}).Bool("bonus").Bool("human");
  const bool bonus = check.ok() && params.value("bonus", false);
  return check.Int("kind", 0, (bonus ? kBonusEnemyKinds : kEnemyKinds) - 1)
      .Float("health", 0.1f, kMaxEnemyHealth)
      .Int("level", 0, kMaxInsectLevel)
      .ok();
}

bool CheckPetPickupParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({}).ok();
}

namespace {

void BuildBlockEntry(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  sr::GameObject& block = rt.Instantiate(kBlockTemplate, &at.transform());
  const std::string color = o.params.value("color", std::string("wood"));
  SetBlockColor(block, BlockColor(color));
  // Only wood shows its grain; stone and gold are plain, so the three read apart.
  if (color != "wood")
    if (sr::MeshRenderer* body = FindRenderer(block, "Body")) body->material().texture.clear();
}

void BuildEnemyEntry(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  const bool bonus = o.params.value("bonus", false);
  const int kind = o.params.value("kind", 0);
  rt.BeginBatch();
  sr::GameObject& enemy = rt.Instantiate(bonus ? BonusEnemyTemplate(kind) : EnemyTemplate(kind), &at.transform());
  if (auto* insect = enemy.GetComponent<game::Level_Insect>()) {
    if (o.params.contains("health")) insect->Health = o.params["health"].get<float>();
    if (o.params.contains("level")) insect->Insect_Level = o.params["level"].get<int>();
  }
  // A figure on an insect that has none (or none on one that carries one).
  if (o.params.contains("human")) {
    const bool wanted = o.params["human"].get<bool>();
    sr::GameObject* pivot = FindPart(enemy, "Capture_Shrink");
    auto* carried = enemy.GetComponentInChildren<game::Level_Human>(true);
    if (wanted && !carried && pivot) AddHuman(rt, *pivot, enemy.GetComponent<sr::BoxCollider>()->size.z);
    if (!wanted && carried) rt.Destroy(&carried->gameObject());
  }
  rt.EndBatch();
}

void BuildPetPickupEntry(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject&) {
  rt.Instantiate(kPetPickupTemplate, &at.transform());
}

}  // namespace

std::vector<std::string> CheckEnemyObjectsInLevel(const LevelFile& level) {
  std::vector<std::string> out;
  std::size_t blocks = 0;
  for (const LevelObject& o : level.objects) blocks += o.type == "block" ? 1 : 0;
  const std::size_t groups = (blocks + 2) / 3;
  if (groups > level.wallData.WallDataList.size())
    out.push_back(fmt::format("{} breakable blocks need {} \"wallData\" entries (one per three blocks); it has {}",
                              blocks, groups, level.wallData.WallDataList.size()));
  return out;
}

void AddEnemyObjectTypes(LevelBuilder& builder) {
  builder.AddObjectType("block", CheckBlockParams, BuildBlockEntry);
  builder.AddObjectType("enemy", CheckEnemyParams, BuildEnemyEntry);
  builder.AddObjectType("pet_pickup", CheckPetPickupParams, BuildPetPickupEntry);
}

}  // namespace content
