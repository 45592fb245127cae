// BonusChooser: the reward multiplier of the current level, read by the screens when the Claim
// button pays Bonus x 150. It travels with the squad; the markers of a multiplier run set Bonus as
// they are passed (the latest marker wins, also a lower one), and a level without markers keeps
// the value it was given in the scene.
// Guarantees: a contact whose collider carries no BonusItem changes nothing; each marker contact
// pulses the marker and writes the reward (Bonus x 150, in whole numbers) on Reward_Text.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace sr {
class Collider;
}

namespace game {

class BonusChooser : public sr::Component {
 public:
  // Set in the scene; raised or lowered by the markers of the multiplier run.
  int Bonus = 1;
  // Shows Bonus x 150; set in the scene.
  sr::Ref<sr::Text> Reward_Text;

  void OnTriggerEnter(sr::Collider& other) override;
};

}  // namespace game
