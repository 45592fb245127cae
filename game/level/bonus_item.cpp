/*
 * Looks up the pulse tween once in Awake, so that PlayPulse can restart it without a search.
 */
#include "game/level/bonus_item.h"

#include "engine/core/game_object.h"

namespace game {

void BonusItem::Awake() {
  // If several tweens share the id, the last one is kept.
  for (sr::TweenAnimation* tween : gameObject().GetComponents<sr::TweenAnimation>())
    if (tween->id == PulseTweenId) pulse_ = tween;
}

void BonusItem::PlayPulse() {
  if (sr::TweenAnimation* tween = pulse_.Get()) tween->Restart();
}

}  // namespace game
