// Level: the health and enemy-kind rules. The early-level overrides make level 2 (stored 1) and
// level 3 (stored 2) easy for a player still on the first skin.
#include "game/level/level.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/pp.h"

namespace game {

bool Level::IsBonusLevel(int levelNumber) { return (levelNumber + 1) % 4 == 0; }

float Level::WallHealth(int blockIndex, const game::WallData& table, int currentSpider, int levelNumber,
                        int failedAttempts, int totalFailedAttempts) {
  const int group = blockIndex / 3;
  const auto& list = table.WallDataList;
  const int base = list.empty() ? 0 : list[std::min<std::size_t>(static_cast<std::size_t>(std::max(group, 0)),
                                                                  list.size() - 1)].healthAmount;
  int health = 0;
  if (failedAttempts < totalFailedAttempts) {
    health = base + 30 * currentSpider;
    if (levelNumber == 1 && currentSpider == 0 && blockIndex >= 12 && blockIndex <= 14) health = 50;
    if (levelNumber == 2 && currentSpider == 0) health = 5;
  } else {
    health = std::max(base - 5 * group, 5);
  }
  return static_cast<float>(health);
}

int Level::EnemyKindCount(bool bonusLevel, int currentSpider) {
  if (bonusLevel) return 3;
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

}  // namespace game
