// Level: the health and enemy-kind rules. The early-level overrides make level 2 (stored 1) and
// level 3 (stored 2) easy for a player still on the first skin.
#include "game/level/level.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/core/bonus_level.h"
#include "game/core/pp.h"
#include "game/level/break_logic.h"

namespace game {

float Level::WallHealth(int blockIndex, const game::WallData& table, int currentSpider, int levelNumber,
                        int failedAttempts, int totalFailedAttempts) {
  // Three consecutive blocks share a group: block 13 gives 13 / 3 = 4.
  const int group = blockIndex / 3;
  const auto& list = table.WallDataList;
  // The empty check comes first because size() - 1 would wrap around on an empty list. The clamp
  // then sends a negative group to entry 0 and one past the end to the last entry.
  const int base = list.empty() ? 0 : list[std::min<std::size_t>(static_cast<std::size_t>(std::max(group, 0)),
                                                                  list.size() - 1)].healthAmount;
  int health = 0;
  if (failedAttempts < totalFailedAttempts) {
    health = base + 30 * currentSpider;
    // Both overrides replace the sum instead of adding to it, and apply only on skin 0. Without
    // them, base 20 on skin 2 gives 20 + 60 = 80.
    if (levelNumber == 1 && currentSpider == 0 && blockIndex >= 12 && blockIndex <= 14) health = 50;
    if (levelNumber == 2 && currentSpider == 0) health = 5;
  } else {
    // Neither the skin bonus nor the overrides count here: base 40 in group 3 gives 40 - 15 = 25,
    // and base 10 there stops at 5.
    health = std::max(base - 5 * group, 5);
  }
  return static_cast<float>(health);
}

int Level::EnemyKindCount(bool bonusLevel, int currentSpider) {
  if (bonusLevel) return 3;
  // Skin 0 draws from one kind, skin 3 and above from four.
  return std::clamp(currentSpider + 1, 1, 4);
}

float Level::WallHealthFor(int blockIndex) const {
  const auto groups = static_cast<int>(WallData.WallDataList.size());
  if (blockIndex / 3 >= groups && !reportedShortTable_) {
    reportedShortTable_ = true;
    sr::Log::Error("Level {}: block {} has no wall group {} in a table of {}; using the last entry",
                   gameObject().name, blockIndex, blockIndex / 3, groups);
  }
  return WallHealth(blockIndex, WallData, PP::CurrentSpider(), PP::CurrentLevelNumber(), PP::PlayerFailedAttempts(),
                    PP::PlayerTotalFailedAttempts());
}

void Level::Start() {
  Levels_Ref = GetComponentInParent<game::Levels_Ref>();
  BreakLogics.clear();
  // A block's position in this list is its blockIndex, so the order found here decides its wall
  // group.
  for (BreakLogic* block : GetComponentsInChildren<BreakLogic>()) BreakLogics.emplace_back(block);
  AssignWallHealth();
  if (!SpawnPositions.empty()) PlaceInsects();
}

void Level::AssignWallHealth() {
  for (std::size_t i = 0; i < BreakLogics.size(); ++i) {
    BreakLogic* block = BreakLogics[i].Get();
    // A missing block is skipped but keeps its index, so the groups of later blocks do not shift.
    if (!block) continue;
    block->Health = WallHealthFor(static_cast<int>(i));
    block->CheckHealth();
  }
}

void Level::PlaceInsects() {
  if (!Levels_Ref) {
    sr::Log::Error("Level {}: no Levels_Ref above the level; no enemy insects are placed", gameObject().name);
    return;
  }
  const bool bonus = IsBonusLevel(PP::CurrentLevelNumber());
  const std::vector<std::string>& table = bonus ? Levels_Ref->Insects_For_Bonus_Level : Levels_Ref->Insects_For_Level;
  const char* tableName = bonus ? "Insects_For_Bonus_Level" : "Insects_For_Level";
  const int wanted = EnemyKindCount(bonus, PP::CurrentSpider());
  // The draw below indexes the table, so its bound must not exceed the table's size.
  const int k = std::min(wanted, static_cast<int>(table.size()));
  if (k <= 0) {
    sr::Log::Error("Level {}: {} is empty; no enemy insects are placed", gameObject().name, tableName);
    return;
  }
  if (k < wanted)
    sr::Log::Error("Level {}: {} holds {} templates, {} are needed; drawing from those it has", gameObject().name,
                   tableName, table.size(), wanted);
  sr::Runtime& rt = runtime();
  for (const sr::Ref<sr::Transform>& point : SpawnPositions) {
    // Drawn before the point is checked, so an empty point still uses up one random number and the
    // draws of later points stay the same.
    const int r = rt.random().Range(0, k);
    if (!point) continue;
    const std::string& name = table[static_cast<std::size_t>(r)];
    // Points that are empty or yield no enemy add no entry, so an index in placed_ need not match
    // one in SpawnPositions.
    if (sr::GameObject* enemy = rt.TryInstantiate(name, point.Get(), "Level " + gameObject().name))
      placed_.emplace_back(enemy);
  }
}

}  // namespace game
