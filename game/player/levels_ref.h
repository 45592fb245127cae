// Levels_Ref: the insect template tables of the level container (template names registered with the
// runtime). The squad's leader and every insect that joins it come from Insects_For_Player (the
// leader of a bonus level from Insects_For_Player_BonusLevel); the level content draws its enemies
// from the other two. Readers clamp their indices with game::TableIndex.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

class Levels_Ref : public sr::Component {
 public:
  // Set in the scene.
  std::vector<std::string> Insects_For_Level;
  // Leader on a normal level: row PP::CurrentSpider() + 2; a joining insect: row = its insect level.
  std::vector<std::string> Insects_For_Player;
  std::vector<std::string> Insects_For_Player_BonusLevel;  // leader of a bonus level: row 0
  std::vector<std::string> Insects_For_Bonus_Level;

  // Rows below this one hold joining insects only; skin s leads with row s + LeaderRowOffset.
  static constexpr int LeaderRowOffset = 2;
};

}  // namespace game
