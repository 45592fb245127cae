// The tower family of level objects: money towers (alone or as a pair that never ends equal), cash
// pickups and merge grids, with the templates they need (the dropped cash's burst) and the grid's
// cell looks.
// Guarantees: each level-file type has a params check that check-content and the builder share, so
// a file that passes builds as written; a bad entry is left out with one error line while the rest
// of the level plays. The grids of one level chain in file order: the first waits from the start,
// each later one wakes when the one before it has handed over its insects.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"

namespace game {
class Money;
}

namespace content {

class LevelBuilder;

inline constexpr const char* kCashBurstTemplate = "Effect_Cash";

// Bounds of the level-file values.
inline constexpr int kMaxCashValue = 100000;
inline constexpr float kMaxGridOffset = 30.0f;  // cells, stay locations and side, from the grid
inline constexpr int kMinGridCells = 7;          // cell 0 and the six the lighting reaches
inline constexpr int kMinStayLocations = 4;      // every insect that can arrive
inline constexpr int kMaxGridPoints = 32;

// The cash burst of a collected pickup (it removes itself when it has played).
void RegisterTowerTemplates(sr::Runtime& runtime);

// Makes a cash model (BuildCashPickup) a pickup worth `value`: its trigger, the Money that pays and
// a slow turn that catches the eye. Tower rewards, block rewards and dropped cash all use it.
game::Money& MakePickup(sr::GameObject& cash, int value);

// Level-file entries (documented in level_builder.h):
//   "money_tower"  params: "reward" (cash on top, 0..100000, default 25)
//   "tower_pair"   params: "reward", "spacing" (centre to centre across the road, 2..9, default 3.2)
//   "cash"         params: "value" (0..100000, default 10)
//   "merge_grid"   params: "cells", "stayLocations" (lists of [x, y, z] from the grid, at least 7 and
//                  4 entries, at most 32), "side" ([x, y, z]), "speed" (1..100, default 20),
//                  "width" (of the trigger across the road, 1..40, default 10)
bool CheckMoneyTowerParams(const nlohmann::json& params, std::string* error);
bool CheckTowerPairParams(const nlohmann::json& params, std::string* error);
bool CheckCashParams(const nlohmann::json& params, std::string* error);
bool CheckMergeGridParams(const nlohmann::json& params, std::string* error);
void AddTowerObjectTypes(LevelBuilder& builder);

}  // namespace content
