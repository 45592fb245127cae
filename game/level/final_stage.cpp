/*
 * Activates the display object at the stored skin index, or Gift when that index lies outside
 * Spiders.
 */
#include "game/level/final_stage.h"

#include "game/core/pp.h"

namespace game {

void Final_Stage::Start() {
  const int index = PP::CurrentSpider();
  sr::GameObject* shown = nullptr;
  if (index >= 0 && static_cast<std::size_t>(index) < Spiders.size()) shown = Spiders[static_cast<std::size_t>(index)].Get();
  else shown = Gift.Get();
  if (shown) shown->SetActive(true);
}

}  // namespace game
