// Final_Stage: the display at the end of a level that shows the insect of the player's current
// skin, or a gift once the skins are used up.
// Guarantees: exactly one entry is activated before the first frame, and the display never reads
// past the end of Spiders: a skin index at or past the end (or below zero) shows Gift.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class Final_Stage : public sr::Component {
 public:
  // Set in the scene: one display object per skin index, all inactive, and the gift.
  std::vector<sr::Ref<sr::GameObject>> Spiders;
  sr::Ref<sr::GameObject> Gift;

  void Start() override;
};

}  // namespace game
