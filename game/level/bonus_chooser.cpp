/*
 * When a collider carrying a BonusItem enters, its value replaces Bonus, the marker pulses and the
 * reward label is rewritten.
 */
#include "game/level/bonus_chooser.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/level/bonus_item.h"
#include "game/ui/ui_manager.h"

namespace game {

void BonusChooser::OnTriggerEnter(sr::Collider& other) {
  BonusItem* item = other.GetComponent<BonusItem>();
  if (!item) return;
  Bonus = item->BonusValue;
  item->PlayPulse();
  // Widened before multiplying, so a large Bonus cannot overflow int.
  if (sr::Text* text = Reward_Text.Get()) text->text = std::to_string(static_cast<long long>(Bonus) * UI_Manager::RewardUnit);
}

}  // namespace game
