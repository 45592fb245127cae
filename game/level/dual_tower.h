// Dual_Tower: the holder of a pair of money towers. One second after the pair is prepared it makes
// sure the two never stand with equal health, re-drawing the first tower until they differ.
// Guarantees: only the first two towers under the holder (inactive ones included) are compared; the
// re-draw is bounded, so a band that could only ever give equal values cannot hang the game (one
// error line instead).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/level/level_tower_money.h"

namespace game {

class Dual_Tower : public sr::Component {
 public:
  static constexpr float SettleSeconds = 1.0f;
  static constexpr int MaxRedraws = 64;

  void Start() override;

  const std::vector<sr::Ref<Level_Tower_Money>>& towers() const { return Level_Tower_Money_; }

 private:
  void MakeThemDiffer();

  std::vector<sr::Ref<Level_Tower_Money>> Level_Tower_Money_;
};

}  // namespace game
