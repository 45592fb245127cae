// Level files: strict reading (a misspelt key is a fault, not a silently missing object), the
// fallbacks that keep the game playable, and the object tree of a level.
// Levels run towards -Z: the squad starts near z = 0; level objects show their face to +Z, towards
// the squad, so the models (built facing -Z) are turned half a turn.
#include "content/level_builder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "content/level_objects/enemies.h"
#include "content/level_objects/gates.h"
#include "content/level_objects/towers.h"
#include "content/models/chest_model.h"
#include "content/models/model_kit.h"
#include "content/models/obstacle_models.h"
#include "content/models/road_model.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/tween/tween_animation.h"
#include "game/level/finish_point.h"
#include "game/level/level.h"
#include "game/level/path_manager.h"
#include "game/level/spikes.h"
#include "game/level/wall_smashing.h"

namespace content {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kRoadBehindStart = 10.0f;  // road shown behind the squad's start
constexpr float kRoadSegment = 40.0f;
const glm::quat kFacingSquad = glm::angleAxis(glm::radians(180.0f), glm::vec3(0.0f, 1.0f, 0.0f));

// A tiny reader that remembers the first fault, so parsing reads straight through. Numbers are
// compared as doubles against bounds that hold in float, so nothing out of range reaches a float.
class Reader {
 public:
  explicit Reader(std::string* error) : error_(error) {}
  bool ok() const { return ok_; }
  // Later faults only keep ok_ false; the message stays that of the first, since the others may
  // merely follow from it. A null error pointer is allowed and drops the text.
  void Fail(const std::string& why) {
    if (ok_ && error_) *error_ = why;
    ok_ = false;
  }

  static const json* Find(const json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  }
  glm::vec3 Vec3(const json& v, const std::string& what) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
      Fail(what + " must be [x, y, z]");
      return glm::vec3(0.0f);
    }
    for (std::size_t k = 0; k < 3; ++k) {
      const double d = v[k].get<double>();
      // Written as a negated <= so that NaN, for which every ordered comparison is false, is
      // refused as well.
      if (!(std::abs(d) <= static_cast<double>(kMaxCoordinate))) {
        Fail(fmt::format("{} has a coordinate outside -{:g} to {:g}", what, kMaxCoordinate, kMaxCoordinate));
        return glm::vec3(0.0f);
      }
    }
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }
  float Number(const json& obj, const char* key, float lo, float hi, float fallback, const std::string& what) {
    const json* v = Find(obj, key);
    // A missing key is no fault here, and the fallback is returned without being tested against lo
    // and hi. A caller that needs the key must test for it separately.
    if (!v) return fallback;
    // A value of the wrong type becomes NaN, which fails the range test below, so one message
    // covers both a string and a number out of range.
    const double d = v->is_number() ? v->get<double>() : NAN;
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi))) {
      Fail(fmt::format("{} \"{}\" must be a number from {:g} to {:g}", what, key, lo, hi));
      return fallback;
    }
    return static_cast<float>(d);
  }
  bool Bool(const json& obj, const char* key, bool fallback, const std::string& what) {
    const json* v = Find(obj, key);
    if (!v) return fallback;
    if (!v->is_boolean()) {
      Fail(what + " \"" + key + "\" must be true or false");
      return fallback;
    }
    return v->get<bool>();
  }
  // A list of at most `most` entries, or nothing (with a fault) when `v` is not one.
  const json* List(const json* v, std::size_t most, const std::string& what) {
    if (!v) return nullptr;
    if (!v->is_array()) Fail(what + " must be a list");
    else if (v->size() > most) Fail(fmt::format("{} has {} entries; a level holds at most {}", what, v->size(), most));
    else return v;
    return nullptr;
  }
  void OnlyKeys(const json& obj, std::initializer_list<const char*> keys, const std::string& what) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
      if (!known) {
        Fail(what + " has an unknown key \"" + it.key() + "\"");
        return;
      }
    }
  }

 private:
  std::string* error_;
  bool ok_ = true;
};

// ---------------------------------------------------------------- the phases of reading a level

void ReadRoad(Reader& r, const json& doc, LevelFile& level) {
  // Number accepts a missing key, so this separate test is what makes the road length mandatory. A
  // missing road width just keeps the value LevelFile starts with.
  if (!doc.contains("roadLength")) r.Fail("no \"roadLength\"");
  level.roadLength = r.Number(doc, "roadLength", kMinRoadLength, kMaxRoadLength, level.roadLength, "the level");
  level.roadWidth = r.Number(doc, "roadWidth", kMinRoadWidth, kMaxRoadWidth, level.roadWidth, "the level");
}

void ReadPath(Reader& r, const json& doc, LevelFile& level) {
  const json* path = Reader::Find(doc, "path");
  if (!path || !path->is_array() || path->size() < 2) {
    r.Fail("\"path\" must list at least 2 waypoints");
    return;
  }
  if (!r.List(path, kMaxWaypoints, "\"path\"")) return;
  // Vec3 returns zeros on a fault, so the loop stops at once. The zero waypoint it has already
  // added does no harm, because ParseLevel then drops the whole level.
  for (std::size_t i = 0; i < path->size() && r.ok(); ++i)
    level.waypoints.push_back(r.Vec3((*path)[i], "waypoint " + std::to_string(i)));
}

void ReadFinish(Reader& r, const json& doc, LevelFile& level) {
  const json* f = Reader::Find(doc, "finish");
  if (!f || !f->is_object()) {
    r.Fail("no \"finish\" object");
    return;
  }
  r.OnlyKeys(*f, {"position", "chest", "depth"}, "the finish");
  if (const json* at = Reader::Find(*f, "position")) level.finish.position = r.Vec3(*at, "the finish position");
  else r.Fail("the finish has no \"position\"");
  level.finish.chest = r.Bool(*f, "chest", true, "the finish");
  level.finish.depth = r.Number(*f, "depth", 0.1f, kMaxDepth, level.finish.depth, "the finish");
}

void ReadSpikes(Reader& r, const json& doc, LevelFile& level) {
  // List returns null both for an absent key and for a fault. Either way there is nothing to read
  // here, and the reader's state tells ParseLevel which of the two it was.
  const json* list = r.List(Reader::Find(doc, "spikes"), kMaxSpikeRows, "\"spikes\"");
  if (!list) return;
  for (std::size_t i = 0; i < list->size() && r.ok(); ++i) {
    const json& s = (*list)[i];
    const std::string what = "spikes " + std::to_string(i);
    // The keys must be known to exist before s["position"] is used further down: operator[] on a
    // const json object has undefined behaviour for a missing key.
    if (!s.is_object() || !s.contains("position") || !s.contains("width") || !s.contains("depth")) {
      r.Fail(what + " need \"position\", \"width\" and \"depth\"");
      return;
    }
    r.OnlyKeys(s, {"position", "width", "depth", "moving"}, what);
    LevelSpikes out;
    out.position = r.Vec3(s["position"], what + " position");
    out.width = r.Number(s, "width", 0.1f, kMaxRoadWidth, out.width, what);
    out.depth = r.Number(s, "depth", 0.1f, kMaxDepth, out.depth, what);
    out.moving = r.Bool(s, "moving", false, what);
    level.spikes.push_back(out);
  }
}

void ReadWallData(Reader& r, const json& doc, LevelFile& level) {
  const json* list = r.List(Reader::Find(doc, "wallData"), kMaxWallGroups, "\"wallData\"");
  if (!list) return;
  for (const json& v : *list) {
    // Integers are held as signed or unsigned 64-bit values, and each is compared in its own type.
    // Read as signed, 18446744073709551615 would turn into -1; compared as unsigned it is simply
    // too large. A number written as 3.0 is floating point, so it is refused.
    const bool whole = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxWallHealth)
                                              : v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
                                                    v.get<std::int64_t>() <= kMaxWallHealth;
    if (!whole) {
      r.Fail(fmt::format("\"wallData\" entries must be whole numbers from 0 to {}", kMaxWallHealth));
      return;
    }
    level.wallData.WallDataList.push_back({static_cast<std::int32_t>(v.get<std::int64_t>())});
  }
}

void ReadObjects(Reader& r, const json& doc, LevelFile& level) {
  const json* list = r.List(Reader::Find(doc, "objects"), kMaxObjects, "\"objects\"");
  if (!list) return;
  for (std::size_t i = 0; i < list->size() && r.ok(); ++i) {
    const json& o = (*list)[i];
    const std::string what = "object " + std::to_string(i);
    const json* type = o.is_object() ? Reader::Find(o, "type") : nullptr;
    // The tests run left to right and lean on each other: `type` is null when the entry is no
    // object or has no such key, and get_ref throws when the value is no string.
    if (!type || !type->is_string() || type->get_ref<const std::string&>().empty() ||
        type->get_ref<const std::string&>().size() > 64 || !o.contains("position")) {
      r.Fail(what + " needs a \"type\" (a name) and a \"position\"");
      return;
    }
    r.OnlyKeys(o, {"type", "position", "params"}, what);
    LevelObject out;
    out.type = type->get<std::string>();
    out.position = r.Vec3(o["position"], what + " position");
    // Only the outer shape is tested here. Which keys are valid depends on the object's type, so
    // LevelBuilder::CheckObject looks at the contents when the level is built.
    if (const json* params = Reader::Find(o, "params")) {
      if (!params->is_object()) r.Fail(what + " \"params\" must be an object");
      else out.params = *params;
    }
    level.objects.push_back(std::move(out));
  }
}

// ---------------------------------------------------------------- built-in object types

bool CheckDecorationParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({"kind", "scale"}).OneOf("kind", {"tree", "bush", "rock"})
      .Float("scale", 0.1f, 10.0f).ok();
}

void BuildDecoration(sr::Runtime&, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  const std::string kind = o.params.value("kind", std::string("tree"));
  // The scale goes on the object itself, so the parts below it can keep fixed sizes and places: at
  // scale 2 the crown's centre rises from 2.2 to 4.4.
  at.transform().SetLocalScale(glm::vec3(o.params.value("scale", 1.0f)));
  if (kind == "rock") {
    AddPart(at, "Rock", sr::MeshKind::RoundedBox, {{0.0f, 0.4f, 0.0f}, {1.4f, 0.8f, 1.1f}, Euler(0.0f, 30.0f, 8.0f)},
            Look(Rgb(0x9AA3AE)));
  } else if (kind == "bush") {
    AddPart(at, "Bush", sr::MeshKind::Sphere, {{0.0f, 0.5f, 0.0f}, {1.6f, 1.1f, 1.4f}}, Look(Rgb(0x3FBF4A)));
  } else {
    AddPart(at, "Trunk", sr::MeshKind::Cylinder, {{0.0f, 0.8f, 0.0f}, {0.35f, 1.6f, 0.35f}}, Look(Rgb(0x8A5A32)));
    AddPart(at, "Crown", sr::MeshKind::Sphere, {{0.0f, 2.2f, 0.0f}, {2.0f, 2.0f, 2.0f}}, Look(Rgb(0x2FAE4F)), true);
  }
}

bool CheckWallSmashingParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({"width", "depth"}).Float("width", 0.1f, 100.0f)
      .Float("depth", 0.1f, 50.0f).ok();
}

void BuildWallSmashing(sr::Runtime&, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  at.AddComponent<game::Wall_Smashing>();
  auto& box = at.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  // The centre height of 1.5 set below is half the box height of 3, so the trigger stands on the
  // object's position instead of being half sunk. The finish trigger uses the same pair of
  // figures.
  box.SetSize({o.params.value("width", 10.0f), 3.0f, o.params.value("depth", 1.0f)});
  box.SetCenter({0.0f, 1.5f, 0.0f});
}

bool CheckSpawnPointParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({}).ok();
}

void BuildSpawnPoint(sr::Runtime&, sr::GameObject& level, sr::GameObject& at, const LevelObject&) {
  // The object gets no component of its own; it only marks a place, which is recorded in the Level
  // component on the root. Without that component nothing is recorded.
  if (auto* lv = level.GetComponent<game::Level>()) lv->SpawnPositions.emplace_back(&at.transform());
}

// ---------------------------------------------------------------- the fixed parts

void BuildGroundAndRoad(sr::Runtime& rt, sr::GameObject& root, const LevelFile& level) {
  const float end = -level.roadLength;
  // For a road length of 110 the total is 120, from z = 10 to z = -110. The ground is centred on
  // the midpoint of that stretch, 10 - 60 = -50.
  const float total = kRoadBehindStart + level.roadLength;
  AddPart(root, "Ground", sr::MeshKind::Plane,
          {{0.0f, -0.02f, kRoadBehindStart - total * 0.5f}, {90.0f, 1.0f, total + 80.0f}}, Look(Rgb(0x7CCB5B)));
  sr::GameObject& road = AddPivot(root, "Road");
  // Counted in whole segments, so the loop ends however long the (bounded) road is.
  const int segments = static_cast<int>(std::ceil((total - 0.01f) / kRoadSegment));
  // The 0.01 taken off above keeps rounding from adding a sliver of a segment: a total of 120
  // gives ceil(2.99975) = 3 segments, starting at z = 10, -30 and -70.
  for (int i = 0; i < segments; ++i) {
    const float z = kRoadBehindStart - kRoadSegment * static_cast<float>(i);
    // The last segment is cut to what is left. With a road length of 120 there are four, and the
    // fourth starts at z = -110 with a length of -110 + 120 = 10 instead of 40.
    const float length = std::min(kRoadSegment, z - end);
    sr::GameObject& seg = BuildRoad(rt, &road.transform(), length, level.roadWidth);
    seg.name = "Road_" + std::to_string(i);
    seg.transform().SetLocalPosition({0.0f, 0.0f, z});
    seg.transform().SetLocalRotation(kFacingSquad);  // runs from z towards -Z
  }
}

void BuildPath(sr::Runtime& rt, sr::GameObject& root, const LevelFile& level) {
  auto& path = rt.CreateGameObject("Path", &root.transform()).AddComponent<game::PathManager>();
  path.Waypoints = level.waypoints;
}

void BuildFinish(sr::Runtime& rt, sr::GameObject& root, const LevelFile& level) {
  sr::GameObject& go = rt.CreateGameObject("Finish", &root.transform());
  go.transform().SetLocalPosition(level.finish.position);
  auto& finish = go.AddComponent<game::Finish_Point>();
  finish.IsChest = level.finish.chest;
  auto& box = go.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({level.roadWidth, 3.0f, level.finish.depth});
  box.SetCenter({0.0f, 1.5f, 0.0f});

  // A chequered line across the road under an arch, so the finish reads from far away.
  const int columns = std::max(2, static_cast<int>(level.roadWidth / 1.0f));
  // Cells are about one unit wide and stretched to fill the road exactly: a width of 7.5 gives 7
  // columns of about 1.07. The first centre lies half a cell in from the left edge, and the two
  // rows lie on either side of the finish position.
  const float cell = level.roadWidth / static_cast<float>(columns);
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c < columns; ++c)
      AddPart(go, "Line_" + std::to_string(row) + "_" + std::to_string(c), sr::MeshKind::Box,
              {{-level.roadWidth * 0.5f + cell * (static_cast<float>(c) + 0.5f), 0.01f,
                cell * (static_cast<float>(row) - 0.5f)},
               {cell, 0.02f, cell}},
              Look((row + c) % 2 == 0 ? Rgb(0xFFFFFF) : Rgb(0x202020)));
  // s takes the values -1 and 1, one post on each side, half a unit outside the road's edge: at
  // width 10 they stand at x = -5.5 and 5.5, under a banner 11.4 wide.
  for (int s = -1; s <= 1; s += 2)
    AddPart(go, s < 0 ? "Arch_L" : "Arch_R", sr::MeshKind::Cylinder,
            {{static_cast<float>(s) * (level.roadWidth * 0.5f + 0.5f), 2.0f, 0.0f}, {0.4f, 4.0f, 0.4f}},
            Look(Rgb(0xFF3B6B)));
  AddPart(go, "Banner", sr::MeshKind::RoundedBox, {{0.0f, 4.2f, 0.0f}, {level.roadWidth + 1.4f, 0.9f, 0.3f}},
          Look(Rgb(0xFFD23F)));

  if (level.finish.chest) {
    sr::GameObject& chest = BuildChest(rt, &go.transform(), 1.8f);
    chest.transform().SetLocalPosition({0.0f, 0.0f, -2.5f});
    chest.transform().SetLocalRotation(kFacingSquad);
    // The finish gets the lid's transform, not that of the whole chest. If the model has no part
    // of that name, Chest_Transform is left as it was.
    if (sr::GameObject* lid = FindPart(chest, "Lid")) finish.Chest_Transform = &lid->transform();
  }
}

void BuildSpikeRows(sr::Runtime& rt, sr::GameObject& root, const LevelFile& level) {
  for (std::size_t i = 0; i < level.spikes.size(); ++i) {
    const LevelSpikes& s = level.spikes[i];
    sr::GameObject& go = rt.CreateGameObject("Spikes_" + std::to_string(i), &root.transform());
    go.transform().SetLocalPosition(s.position);
    go.AddComponent<game::Spikes>();
    auto& box = go.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({s.width, 1.0f, s.depth});
    box.SetCenter({0.0f, 0.5f, 0.0f});
    // One spike for about each 0.65 of width: a width of 10 gives 15.38, rounded to 15. The lower
    // limit matters for narrow rows, as a width of 0.1 would round to 0.
    const int count = std::max(1, static_cast<int>(std::lround(s.width / 0.65f)));
    sr::GameObject& look = BuildSpikes(rt, &go.transform(), s.width, count);
    look.transform().SetLocalRotation(kFacingSquad);
    look.transform().SetLocalScale({1.0f, 1.0f, s.depth / 0.9f});  // the model is 0.9 deep
    // The animation is added to the row's own object, which carries the trigger box and is the
    // model's parent, and not to the model alone.
    if (s.moving) {
      auto& motion = go.AddComponent<sr::TweenAnimation>();
      motion.id = "Spikes";
      motion.preset = sr::TweenPreset::Bob;
      motion.value = {0.0f, 0.35f, 0.0f};
      motion.duration = 0.6f;
      motion.loops = -1;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- reading

std::string TemplateNameFor(const std::string& path) {
  // For example, "levels/level_03.json" gives "Level_03". Only the first letter changes; it is
  // passed as unsigned char because toupper is undefined for other negative values than EOF. An
  // empty stem has no first letter and is left alone.
  std::string stem = fs::path(path).stem().string();
  if (!stem.empty()) stem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
  return stem;
}

// A level that needs no file. The finish at z = -95 lies before the last waypoint at -105, and
// that before the end of the road at -110, so the path leads through the finish and stays on the
// road.
LevelFile PlainLevel(std::string name) {
  LevelFile level;
  level.name = std::move(name);
  level.roadLength = 110.0f;
  level.roadWidth = 10.0f;
  level.waypoints = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -105.0f}};
  level.finish.position = {0.0f, 0.0f, -95.0f};
  level.fallback = true;
  return level;
}

// A fault anywhere yields nothing rather than a half-filled level. Object types and their params
// are not judged here, so a level that parses can still hold objects that LevelBuilder::Build
// leaves out.
std::optional<LevelFile> ParseLevel(const json& doc, std::string name, std::string* error) {
  Reader r(error);
  if (!doc.is_object()) {
    r.Fail("the file must hold one JSON object");
    return std::nullopt;
  }
  r.OnlyKeys(doc, {"roadLength", "roadWidth", "path", "finish", "spikes", "wallData", "objects"}, "the level");
  LevelFile level;
  level.name = std::move(name);
  // The order of the phases decides which fault is reported when a file has several. No phase
  // reads what another has filled in, so they do not otherwise depend on it.
  for (auto phase : {ReadRoad, ReadPath, ReadFinish, ReadSpikes, ReadWallData, ReadObjects})
    if (r.ok()) phase(r, doc, level);
  if (!r.ok()) return std::nullopt;
  return level;
}

std::optional<LevelFile> ParseLevelFile(const std::string& path, std::string* error) {
  std::optional<json> doc = sr::ReadJsonFile(path, error);
  if (!doc) return std::nullopt;
  auto level = ParseLevel(*doc, TemplateNameFor(path), error);
  if (level) level->path = path;
  return level;
}

LevelFile ReadLevelFile(const std::string& path) {
  return sr::LoadJsonFile<LevelFile>(
      path, "Level file", "playing a plain straight level instead",
      [&](const json& doc, std::string* why) {
        auto level = ParseLevel(doc, TemplateNameFor(path), why);
        if (level) level->path = path;
        return level;
      },
      [&] {
        // The plain level keeps the name and path of the file it stands in for, so an entry in
        // order.json that names this level still matches.
        LevelFile plain = PlainLevel(TemplateNameFor(path));
        plain.path = path;
        return plain;
      });
}

// ---------------------------------------------------------------- object params

ParamsCheck::ParamsCheck(const json& params, std::string* error) : params_(params), error_(error) {
  // A value that is no object fails at once, which turns the later checks of the chain into no-ops
  // and keeps this message.
  if (!params_.is_object()) Fail("\"params\" must be an object");
}

void ParamsCheck::Fail(const std::string& why) {
  if (ok_ && error_) *error_ = why;
  ok_ = false;
}

const json* ParamsCheck::Find(std::string_view key) const {
  if (!ok_ || !params_.is_object()) return nullptr;
  auto it = params_.find(key);
  return it == params_.end() ? nullptr : &*it;
}

ParamsCheck& ParamsCheck::OnlyKeys(std::initializer_list<std::string_view> keys) {
  if (!ok_) return *this;
  for (auto it = params_.begin(); it != params_.end(); ++it)
    if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
      Fail("has an unknown key \"" + it.key() + "\"");
      break;
    }
  return *this;
}

// Needed because the value checks let a missing key pass: Float on its own only says that "width"
// is right if it is there.
ParamsCheck& ParamsCheck::Required(std::string_view key) {
  if (ok_ && !Find(key)) Fail("needs \"" + std::string(key) + "\"");
  return *this;
}

ParamsCheck& ParamsCheck::Float(std::string_view key, float lo, float hi) {
  const json* v = Find(key);
  if (!v) return *this;
  // Compared as doubles first so a huge value never reaches the float conversion.
  const double d = v->is_number() ? v->get<double>() : NAN;
  if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)))
    Fail(fmt::format("\"{}\" must be a number from {:g} to {:g}", key, lo, hi));
  return *this;
}

ParamsCheck& ParamsCheck::Int(std::string_view key, int lo, int hi) {
  const json* v = Find(key);
  if (!v) return *this;
  bool in = false;
  // is_number_integer is true for unsigned values too, so the unsigned case has to come first.
  // Testing the upper limit before the cast keeps values beyond the signed range from being
  // converted. A value written as 5.0 is floating point and is refused.
  if (v->is_number_unsigned()) in = v->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::max(hi, 0)) &&
                                    static_cast<std::int64_t>(v->get<std::uint64_t>()) >= lo;
  else if (v->is_number_integer()) in = v->get<std::int64_t>() >= lo && v->get<std::int64_t>() <= hi;
  if (!in) Fail(fmt::format("\"{}\" must be a whole number from {} to {}", key, lo, hi));
  return *this;
}

ParamsCheck& ParamsCheck::Bool(std::string_view key) {
  const json* v = Find(key);
  if (v && !v->is_boolean()) Fail("\"" + std::string(key) + "\" must be true or false");
  return *this;
}

ParamsCheck& ParamsCheck::OneOf(std::string_view key, std::initializer_list<std::string_view> values) {
  const json* v = Find(key);
  if (!v) return *this;
  if (!v->is_string() || std::find(values.begin(), values.end(), v->get<std::string>()) == values.end()) {
    std::string list;
    for (std::string_view value : values) list += (list.empty() ? "" : ", ") + std::string(value);
    Fail(fmt::format("\"{}\" must be one of: {}", key, list));
  }
  return *this;
}

namespace {
bool IsVec3Within(const json& v, float bound) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const json& c : v)
    if (!c.is_number() || !(std::fabs(c.get<double>()) <= static_cast<double>(bound))) return false;
  return true;
}
}  // namespace

ParamsCheck& ParamsCheck::Vec3(std::string_view key, float bound) {
  const json* v = Find(key);
  if (v && !IsVec3Within(*v, bound)) Fail(fmt::format("\"{}\" must be [x, y, z] with each from {:g} to {:g}", key, -bound, bound));
  return *this;
}

ParamsCheck& ParamsCheck::Vec3List(std::string_view key, std::size_t minCount, std::size_t maxCount, float bound) {
  const json* v = Find(key);
  if (!v) return *this;
  if (!v->is_array() || v->size() < minCount || v->size() > maxCount) {
    Fail(fmt::format("\"{}\" must list {} to {} points", key, minCount, maxCount));
    return *this;
  }
  for (std::size_t i = 0; i < v->size(); ++i)
    if (!IsVec3Within((*v)[i], bound)) {
      Fail(fmt::format("\"{}\" entry {} must be [x, y, z] with each from {:g} to {:g}", key, i, -bound, bound));
      break;
    }
  return *this;
}

glm::vec3 ParamVec3(const json& params, std::string_view key, glm::vec3 fallback) {
  auto it = params.find(key);
  // A missing or malformed vector yields the fallback instead of an exception. The bound of 1e30
  // is below the largest float, about 3.4e38, so the conversions below stay in range.
  if (it == params.end() || !IsVec3Within(*it, 1e30f)) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// ---------------------------------------------------------------- building

LevelBuilder::LevelBuilder() {
  AddObjectType("decoration", CheckDecorationParams, BuildDecoration);
  AddObjectType("wall_smashing", CheckWallSmashingParams, BuildWallSmashing);
  AddObjectType("spawn_point", CheckSpawnPointParams, BuildSpawnPoint);
  AddEnemyObjectTypes(*this);
  AddGateObjectTypes(*this);
  AddTowerObjectTypes(*this);
}

void LevelBuilder::AddObjectType(std::string type, ObjectCheck check, ObjectBuilder build) {
  // Adding a type again replaces its check and builder, so a call after construction can override
  // a built-in type.
  types_[std::move(type)] = {std::move(check), std::move(build)};
}

bool LevelBuilder::HasObjectType(std::string_view type) const { return types_.find(type) != types_.end(); }

bool LevelBuilder::CheckObject(const LevelObject& object, std::string* error) const {
  auto it = types_.find(object.type);
  if (it == types_.end()) {
    if (error) *error = "has the unknown type \"" + object.type + "\"";
    return false;
  }
  std::string why;
  bool ok = false;
  try {
    // A type registered with an empty check accepts any params. An exception, for instance from
    // reading a json value as the wrong type, counts as a failed check, and its text becomes the
    // reason.
    ok = !it->second.check || it->second.check(object.params, &why);
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!ok && error) *error = "(" + object.type + ") " + (why.empty() ? std::string("has params it cannot build") : why);
  return ok;
}

sr::GameObject& LevelBuilder::Build(sr::Runtime& rt, const LevelFile& level) const {
  BuildScope scope(rt);
  sr::GameObject& root = rt.CreateGameObject(level.name);
  // Added before any object is built, because the spawn point builder looks this component up on
  // the root.
  auto& lv = root.AddComponent<game::Level>();
  lv.WallData = level.wallData;
  lv.CanvasObject_ForWalls = kHealthLabelTemplate;

  BuildGroundAndRoad(rt, root, level);
  BuildPath(rt, root, level);
  BuildFinish(rt, root, level);
  BuildSpikeRows(rt, root, level);

  for (std::size_t i = 0; i < level.objects.size(); ++i) {
    const LevelObject& o = level.objects[i];
    std::string why;
    // Checking each object here, and not while parsing, means that one with bad params costs only
    // itself: the rest of the level is still built.
    if (!CheckObject(o, &why)) {
      sr::Log::Error("Level {}: object {} {}; left out", level.name, i, why);
      continue;
    }
    // The index is the object's place in the file, counting those left out, so a name such as
    // "decoration_4" matches the numbers in the log lines.
    sr::GameObject& at = rt.CreateGameObject(o.type + "_" + std::to_string(i), &root.transform());
    at.transform().SetLocalPosition(o.position);
    try {
      // The lookup cannot fail, as CheckObject has just found this type in the same map. A builder
      // that throws may have added some parts already, so its object is destroyed below.
      types_.find(o.type)->second.build(rt, root, at, o);
    } catch (const std::exception& e) {
      sr::Log::Error("Level {}: object {} ({}) could not be built: {}; left out", level.name, i, o.type, e.what());
      rt.Destroy(&at);
    }
  }
  return root;
}

// ---------------------------------------------------------------- the set

namespace {

// Every level_*.json of the folder in name order; a directory or FIFO of that name is listed too, so
// it gets its error line (and a plain level) instead of vanishing from the order.
std::vector<std::string> ListLevelFiles(const std::string& levelDir) {
  std::vector<std::string> paths;
  std::error_code ec;
  // These overloads report through ec instead of throwing. A folder that is missing or cannot be
  // opened sets ec, the loop is not entered and the list stays empty.
  for (fs::directory_iterator it(levelDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.rfind("level_", 0) == 0 && it->path().extension() == ".json") paths.push_back(it->path().string());
  }
  // Directory order is unspecified, hence the sort. It compares text, so level_10 comes before
  // level_2 unless the numbers have leading zeros.
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::optional<std::vector<std::string>> ParseOrder(const json& doc, const std::set<std::string, std::less<>>& names,
                                                   std::string* why) {
  const json* order = doc.is_object() ? Reader::Find(doc, "order") : nullptr;
  if (!order || !order->is_array()) {
    *why = "no \"order\" list";
    return std::nullopt;
  }
  if (order->empty()) {
    *why = "the order is empty";
    return std::nullopt;
  }
  std::vector<std::string> out;
  // Entries are template names such as "Level_03", not file names. A level may be listed more than
  // once, while a single unknown entry rejects the whole order.
  for (const json& e : *order) {
    if (!e.is_string() || !names.count(e.get_ref<const std::string&>())) {
      *why = "entry " + e.dump().substr(0, 80) + " names no level file";
      return std::nullopt;
    }
    out.push_back(e.get<std::string>());
  }
  return out;
}

}  // namespace

LevelSet LoadLevels(const std::string& levelDir) {
  LevelSet set;
  // A file that cannot be read counts too, since ReadLevelFile returns a plain level for it. The
  // set is therefore empty only when no file was found, and the fallback order below needs at
  // least one entry for its modulo.
  for (const std::string& p : ListLevelFiles(levelDir)) set.files.push_back(ReadLevelFile(p));
  if (set.files.empty()) {
    sr::Log::Error("Level folder {}: no level files; playing a plain straight level", levelDir);
    set.files.push_back(PlainLevel("Level_00"));
  }

  std::set<std::string, std::less<>> names;
  for (const LevelFile& f : set.files) names.insert(f.name);
  set.order = sr::LoadJsonFile<std::vector<std::string>>(
      (fs::path(levelDir) / "order.json").string(), "Level order", "playing the level files in name order",
      [&](const json& doc, std::string* why) { return ParseOrder(doc, names, why); },
      [&] {
        std::vector<std::string> order;
        // Wraps round when there are fewer files than the minimum: with files A and B and a
        // minimum of 5 it would give A, B, A, B, A.
        for (std::size_t i = 0; order.size() < static_cast<std::size_t>(kMinLevelTemplates); ++i)
          order.push_back(set.files[i % set.files.size()].name);
        return order;
      });
  return set;
}

void RegisterLevels(sr::Runtime& rt, const LevelSet& levels, std::shared_ptr<const LevelBuilder> builder) {
  // Each lambda holds its own copy of the level and a share in the builder, so the prefab can
  // still be built after `levels` and the caller's pointer are gone.
  for (const LevelFile& file : levels.files)
    rt.RegisterPrefab(file.name, [file, builder](sr::Runtime& r) -> sr::GameObject& { return builder->Build(r, file); });
}

}  // namespace content
