// Dual_Tower: the delayed re-draw of the first tower of a pair.
#include "game/level/dual_tower.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace game {

void Dual_Tower::Start() {
  // Emptied first, so running Start again does not list the towers twice.
  Level_Tower_Money_.clear();
  for (Level_Tower_Money* tower : GetComponentsInChildren<Level_Tower_Money>(true)) Level_Tower_Money_.emplace_back(tower);
  runtime().timers().DelayedCall(SettleSeconds, [this] { MakeThemDiffer(); }, this);
}

void Dual_Tower::MakeThemDiffer() {
  if (Level_Tower_Money_.size() < 2) return;
  Level_Tower_Money* first = Level_Tower_Money_[0].Get();
  Level_Tower_Money* second = Level_Tower_Money_[1].Get();
  // A tower may have been destroyed during the wait since Start.
  if (!first || !second) return;
  // A pair that already differs skips the loop. Otherwise just the first tower is drawn again, up
  // to MaxRedraws times, while the second keeps its health as the fixed value to differ from.
  for (int draw = 0; first->Health == second->Health; ++draw) {
    if (draw == MaxRedraws) {
      sr::Log::Error("Dual_Tower {}: the two towers still have equal health after {} draws", gameObject().name, draw);
      return;
    }
    first->Set_Health();
  }
}

}  // namespace game
