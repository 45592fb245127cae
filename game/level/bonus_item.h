// BonusItem: one marker of the multiplier run, carrying its multiplier. The squad's BonusChooser
// reads it when the squad passes and asks it to pulse.
// Guarantees: PlayPulse restarts the marker's "BIgSmall" tween from rest (nothing when the template
// gave it none); bullets fly through markers.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween_animation.h"
#include "game/combat/bullet_not_interactable.h"

namespace game {

class BonusItem : public sr::Component, public Bullet_NotInteractable {
 public:
  static constexpr const char* PulseTweenId = "BIgSmall";

  // Set in the scene.
  int BonusValue = 1;

  void Awake() override;
  void PlayPulse();

 private:
  sr::Ref<sr::TweenAnimation> pulse_;
};

}  // namespace game
