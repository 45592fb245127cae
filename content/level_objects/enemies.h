// The enemy family of level objects: breakable blocks with their cash reward, enemy insects (placed
// by the level at spawn points or put into a level file directly), the pet pickup and the pet
// companion that travels with the squad, the health label every block and tower without a label of
// its own clones, and the cash a killed enemy drops.
// Guarantees: every template is registered by RegisterEnemyTemplates; each level-file type has a
// params check that check-content and the builder share, so a file that passes the check builds as
// written, and a bad entry is left out with one error line while the rest of the level plays.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "game/player/levels_ref.h"

namespace content {

class LevelBuilder;

inline constexpr const char* kHealthLabelTemplate = "Health_Label";
inline constexpr const char* kBlockTemplate = "Breakable_Block";
inline constexpr const char* kCashDropTemplate = "Cash_Drop";
inline constexpr const char* kPetPickupTemplate = "Pet_Pickup";

// Enemy kinds of ordinary levels (entry 0 is all a player on the first skin meets) and of bonus
// levels, as template names in Levels_Ref order.
inline constexpr int kEnemyKinds = 4;
inline constexpr int kBonusEnemyKinds = 3;
std::string EnemyTemplate(int kind);       // "Enemy_Spider", ...
std::string BonusEnemyTemplate(int kind);  // "Enemy_Bonus_Wasp", ...

// What a block's reward and an enemy's dropped cash pay; "block" entries may set their own.
inline constexpr int kBlockCash = 15;
inline constexpr int kEnemyCash = 5;

// Bounds of the level-file values.
inline constexpr float kMaxEnemyHealth = 100000.0f;
inline constexpr int kMaxInsectLevel = 1;  // the joining-insect rows of the squad's table

// Every template above, the enemy kinds included.
void RegisterEnemyTemplates(sr::Runtime& runtime);
// The two enemy tables of the level container.
void FillEnemyInsectTables(game::Levels_Ref& levelsRef);
// The pet companion under the squad object: hidden until the pickup, beside the leader.
sr::GameObject& BuildPetCompanion(sr::Runtime& runtime, sr::Transform& squad);

// Level-file entries (documented in level_builder.h):
//   "block"       params: "color" ("wood", "stone", "gold"; default wood)
//   "enemy"       params: "kind" (0..3, default 0), "bonus" (bool: a bonus kind 0..2), "health"
//                 (above 0, default the kind's own), "level" (0..1, default the kind's own), "human"
//                 (bool: carries a human figure; bonus kinds do unless told not to)
//   "pet_pickup"  no params
bool CheckBlockParams(const nlohmann::json& params, std::string* error);
bool CheckEnemyParams(const nlohmann::json& params, std::string* error);
bool CheckPetPickupParams(const nlohmann::json& params, std::string* error);
void AddEnemyObjectTypes(LevelBuilder& builder);

// What the params checks cannot see: more breakable blocks than the level's "wallData" has groups
// for (three blocks a group). One line per fault, for check-content.
struct LevelFile;
std::vector<std::string> CheckEnemyObjectsInLevel(const LevelFile& level);

}  // namespace content
