// The level files and the one builder that turns each into a level template.
// A level is a JSON file in assets/levels/ (level_00.json registers the template "Level_00"):
//   {
//     "roadLength": 120, "roadWidth": 10,                     road from z = 0 towards -Z (10..2000, 2..40)
//     "path": [[0, 0, 0], [0, 0, -115]],                      the squad's waypoints, level space
//     "finish": {"position": [0, 0, -100], "chest": true},    optional "depth" of its trigger
//     "spikes": [{"position": [-1.75, 0, -45], "width": 6.5, "depth": 1.2, "moving": true}],
//     "wallData": [10, 20],                                   health of wall groups 0, 1, ...
//     "objects": [{"type": "decoration", "position": [7, 0, -20], "params": {"kind": "tree"}}]
//   }
// "spikes", "wallData" and "objects" may be left out. Every later kind of level object joins as an
// "objects" entry of a new type with its own params check and builder (AddObjectType), so the format
// never changes. The check is the one rule for the entry's "params": check-content reports what it
// says, and the game leaves out an entry whose check fails (one error line) and plays the rest.
// Object types of the enemy family (content/level_objects/enemies.h):
//   "block"        a breakable block; its health comes from "wallData" (blocks in file order, three
//                  per group); params "color": "wood" (default), "stone" or "gold"
//   "enemy"        an enemy insect; params "kind" 0..3 (or 0..2 with "bonus": true), "health" 0.1 to
//                  100000 (default the kind's), "level" 0..1 (the squad insect it becomes when captured),
//                  "human" true/false (a human figure on its back; bonus kinds carry one by default)
//   "spawn_point"  where the level places a random enemy insect of the kinds the player's skin allows
//   "pet_pickup"   the pet: the squad reaching it gains a pet that fires with it; no params
// Object types of the gate family (content/level_objects/gates.h has every param and its bounds):
//   "gate"         one power-up gate: "kind" power, range or fireRate, "count", "multiplier", "width"
//   "gate_pair"    two gates that close together: "left" and "right" (gate params), "width", "gap"
//   "wood_wall"    a wooden wall from the fifth level on: "health", or "wallGroup" (an entry of
//                  "wallData"), "width", "planks"
//   "merge_gate", "final_stage", "bonus_marker" ("value" 1..100: the reward multiplier it sets),
//   "road_strip"   (a strip of road that streams by) and "spinner" (a decoration that turns)
// Object types of the tower family (content/level_objects/towers.h):
//   "money_tower"  a money tower; its health comes from the level number; params "reward": the cash
//                  on top, 0..100000 (default 25)
//   "tower_pair"   two towers across the road that never end with equal health; params "reward",
//                  "spacing" 2..9 (centre to centre, default 3.2)
//   "cash"         a cash pickup; params "value" 0..100000 (default 10)
//   "merge_grid"   a merge grid, cell 0 on its position; params "cells" (7 to 32 points [x, y, z]
//                  from the grid), "stayLocations" (4 to 32 points), "side" (the collection point),
//                  each coordinate within +-30 (default: 3 x 3 cells, a pen of 4 at the road's edge),
//                  "speed" 1..100 (default 20), "width" of its trigger 1..40 (default 10). A level's
//                  grids chain in file order: each later grid wakes when the one before is done.
// assets/levels/order.json gives the order of play: {"order": ["Level_00", "Level_01", ...]}.
// Guarantees: reading never throws and never crashes the game: a bad level file gives a plain
// straight level with a finish and one error line naming the file; a bad or missing order gives the
// files in name order, repeated to 16 templates, with one error line.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "game/data/wall_data.h"

namespace content {

// Level_Manager cycles through templates 8..15 once every level has been played.
inline constexpr int kMinLevelTemplates = 16;

// What a level file can hold. A number outside these bounds (checked before it becomes a float) or a
// list longer than these is a fault of the file, so every loop and conversion the builder makes is
// bounded. A file is at most sr::kMaxJsonFileBytes (1 MiB) and nests at most sr::kMaxJsonDepth deep.
inline constexpr float kMinRoadLength = 10.0f;
inline constexpr float kMaxRoadLength = 2000.0f;
inline constexpr float kMinRoadWidth = 2.0f;
inline constexpr float kMaxRoadWidth = 40.0f;   // also the widest spike row
inline constexpr float kMaxDepth = 20.0f;       // the deepest finish trigger or spike row
inline constexpr float kMaxCoordinate = 10000.0f;  // every x, y and z of a position
inline constexpr std::size_t kMaxWaypoints = 256;
inline constexpr std::size_t kMaxSpikeRows = 256;
inline constexpr std::size_t kMaxWallGroups = 256;
inline constexpr std::size_t kMaxObjects = 4096;
inline constexpr int kMaxWallHealth = 1000000;

struct LevelFinish {
  glm::vec3 position{0.0f};
  bool chest = true;
  float depth = 2.0f;  // along the road; the trigger spans the whole road width
};

struct LevelSpikes {
  glm::vec3 position{0.0f};  // centre of the row
  float width = 4.0f;        // across the road (x)
  float depth = 1.0f;        // along the road (z)
  bool moving = false;       // bobs up and down (its tween pauses when it kills the squad)
};

struct LevelObject {
  std::string type;
  glm::vec3 position{0.0f};
  nlohmann::json params = nlohmann::json::object();
};

struct LevelFile {
  std::string name;  // the template name, "Level_00"
  std::string path;  // the file it came from ("" for the built-in plain level)
  float roadLength = 110.0f;
  float roadWidth = 10.0f;
  std::vector<glm::vec3> waypoints;
  LevelFinish finish;
  std::vector<LevelSpikes> spikes;
  game::WallData wallData;
  std::vector<LevelObject> objects;
  bool fallback = false;  // the file could not be read: this is the plain level
};

// "levels/level_03.json" -> "Level_03".
std::string TemplateNameFor(const std::string& path);

// A straight road with a finish and a chest: what a level that cannot be read becomes.
LevelFile PlainLevel(std::string name);

// Reads the format above. On a fault, returns nothing and says why in `error` (nothing is logged).
std::optional<LevelFile> ParseLevel(const nlohmann::json& doc, std::string name, std::string* error);
std::optional<LevelFile> ParseLevelFile(const std::string& path, std::string* error);

// ParseLevelFile, or the plain level under the same name with one error line.
LevelFile ReadLevelFile(const std::string& path);

// Reads an object's "params" for its check, remembering the first fault as a plain line that names
// the key and what is wrong ("\"scale\" must be a number from 0.1 to 10"). Numbers are checked in
// the type the builder uses, so a value that passes loads exactly as written.
class ParamsCheck {
 public:
  ParamsCheck(const nlohmann::json& params, std::string* error);
  bool ok() const { return ok_; }
  void Fail(const std::string& why);

  // Any key outside `keys` is a fault (a misspelt key would otherwise be silently ignored).
  ParamsCheck& OnlyKeys(std::initializer_list<std::string_view> keys);
  ParamsCheck& Required(std::string_view key);
  ParamsCheck& Float(std::string_view key, float lo, float hi);
  ParamsCheck& Int(std::string_view key, int lo, int hi);
  ParamsCheck& Bool(std::string_view key);
  ParamsCheck& OneOf(std::string_view key, std::initializer_list<std::string_view> values);
  // [x, y, z], each coordinate within +-bound; a list of them with minCount..maxCount entries.
  ParamsCheck& Vec3(std::string_view key, float bound);
  ParamsCheck& Vec3List(std::string_view key, std::size_t minCount, std::size_t maxCount, float bound);

 private:
  const nlohmann::json* Find(std::string_view key) const;

  const nlohmann::json& params_;
  std::string* error_;
  bool ok_ = true;
};

// The value of a key that passed its check, or the fallback when it is left out.
glm::vec3 ParamVec3(const nlohmann::json& params, std::string_view key, glm::vec3 fallback);

class LevelBuilder {
 public:
  // Says whether an entry's "params" can be built; false with a plain `error` naming the key.
  using ObjectCheck = std::function<bool(const nlohmann::json& params, std::string* error)>;
  // Builds one "objects" entry whose params passed its check, under the level root (already placed
  // at the entry's position).
  using ObjectBuilder = std::function<void(sr::Runtime&, sr::GameObject& level, sr::GameObject& at,
                                           const LevelObject&)>;

  // With the built-in object types: "decoration" (params kind: tree, bush, rock; scale 0.1 to 10),
  // "wall_smashing" (params width 0.1 to 100, depth 0.1 to 50) and "spawn_point" (no params).
  LevelBuilder();

  void AddObjectType(std::string type, ObjectCheck check, ObjectBuilder build);
  bool HasObjectType(std::string_view type) const;
  // The entry's type is known and its params pass the type's check; otherwise false and why.
  bool CheckObject(const LevelObject& object, std::string* error) const;

  // The level's object tree: the Level component on the root, the road, the path, the finish with
  // its chest, the spikes and the objects, with their trigger colliders.
  sr::GameObject& Build(sr::Runtime& runtime, const LevelFile& level) const;

 private:
  struct ObjectType {
    ObjectCheck check;
    ObjectBuilder build;
  };
  std::map<std::string, ObjectType, std::less<>> types_;
};

struct LevelSet {
  std::vector<LevelFile> files;    // every level_*.json, in name order
  std::vector<std::string> order;  // template names in the order of play, for Level_Manager::levels
};

// Every level file of `levelDir` and its order of play; faults are logged as described above.
LevelSet LoadLevels(const std::string& levelDir);

// One template per level file.
void RegisterLevels(sr::Runtime& runtime, const LevelSet& levels, std::shared_ptr<const LevelBuilder> builder);

}  // namespace content
