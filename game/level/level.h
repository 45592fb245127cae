// Level: the component on the root of every level template. It carries what the level's content
// reads from its nearest Level ancestor (the health label template, the wall table, the enemy spawn
// points) and the rules that turn the stored progress into block health and enemy kinds. Before the
// level's first frame it gives every active breakable block its health and places one enemy insect,
// of a random kind, at each spawn point.
// Guarantees: the rules are pure functions of their arguments; health is computed in integers and
// converted to float once; a wall group past the end of the table reads its last entry (one error
// line per level), an empty table reads 0; an enemy table shorter than the kinds a point may draw
// draws from the entries it has (one error line), an empty one places nothing (one error line).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/data/wall_data.h"
#include "game/player/levels_ref.h"

namespace game {

class BreakLogic;

class Level : public sr::Component {
 public:
  // Set on the template.
  std::string CanvasObject_ForWalls;  // template of the health label cloned under unlabelled blocks
  game::WallData WallData;
  std::vector<sr::Ref<sr::Transform>> SpawnPositions;  // may be empty

  // Found at start.
  std::vector<sr::Ref<BreakLogic>> BreakLogics;  // active blocks, in hierarchy order
  sr::Ref<game::Levels_Ref> Levels_Ref;

  void Start() override;

  // The health of block `blockIndex` (in hierarchy order) for the stored progress: the table value
  // of its group plus 30 per skin, with the early-level overrides; once the passes since the last
  // skin (`failedAttempts`) reach `totalFailedAttempts`, the reduced value max(base - 5 g, 5).
  static float WallHealth(int blockIndex, const game::WallData& table, int currentSpider, int levelNumber,
                          int failedAttempts, int totalFailedAttempts);

  // How many leading entries of the enemy template list a spawn point draws from: the first
  // (skin + 1) kinds, at most 4, on a normal level; the first 3 bonus kinds on a bonus level.
  static int EnemyKindCount(bool bonusLevel, int currentSpider);

  // WallHealth with the stored progress (PP) and this level's table.
  float WallHealthFor(int blockIndex) const;

  // The enemies placed at the spawn points, in point order (for tests and tools).
  const std::vector<sr::Ref<sr::GameObject>>& placedInsects() const { return placed_; }

 private:
  void AssignWallHealth();
  void PlaceInsects();

  std::vector<sr::Ref<sr::GameObject>> placed_;
  mutable bool reportedShortTable_ = false;
};

}  // namespace game
