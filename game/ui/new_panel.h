// NewPanel: the skin preview of the new-skin screen. It shows the model of the player's current skin,
// first walking while its holder plays "Scale", then, three seconds later, idling while it plays
// "Rotate".
// Guarantees: it runs once per scene, the first time the screen shows; the switch to idling runs on
// the real clock; a skin index outside Insects (an old or tampered save) is clamped to the list with
// one error line, never indexed past it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace game {

class NewPanel : public sr::Component {
 public:
  // Set in the scene: the holder with the "Scale" and "Rotate" tween animations, one model per skin.
  sr::Ref<sr::Transform> Model_Character;
  std::vector<sr::Ref<sr::GameObject>> Insects;

  static constexpr float IdleAfter = 3.0f;

  void Start() override;
};

}  // namespace game
