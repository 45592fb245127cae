// Finish_Point: the finish of a level, usually a chest. The squad (its own "Player" collider or any
// "Player_Insect") reaching it opens the chest and asks for NewSkin, which leads through the new-skin
// panel to the mission pass.
// Guarantees: only the first squad contact acts. The squad's root and its insects reach the finish
// within a few frames of each other and the screens expect one NewSkin per level, so later contacts
// are ignored; contacts of anything else (bullets, enemies) are ignored and do not use up the finish.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace sr {
class Collider;
}

namespace game {

class Finish_Point : public sr::Component {
 public:
  // Set on the component: whether the finish is a chest, and the part of it that swings open.
  bool IsChest = true;
  sr::Ref<sr::Transform> Chest_Transform;

  static constexpr float ChestOpenDegrees = 75.0f;
  static constexpr float ChestOpenSeconds = 0.5f;

  void OnTriggerEnter(sr::Collider& other) override;

  bool reached() const { return reached_; }

 private:
  bool reached_ = false;
};

}  // namespace game
