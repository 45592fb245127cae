// Level_Human: the human figure some enemy insects carry. It shows its animated form until its
// insect is hit, then switches for good to its rest pose.
// Guarantees: before the first frame the rest pose is hidden and the animated form runs;
// ResetToInitialPositions hides the animated form, stops its animator and shows the rest pose, and
// may be called on every hit (each call leaves the same picture).
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class Level_Human : public sr::Component {
 public:
  // Set in the scene.
  sr::Ref<sr::GameObject> HumanPose;

  void Start() override;
  void ResetToInitialPositions();

  sr::Animator* Animator() const { return animator.Get(); }

 private:
  sr::Ref<sr::Animator> animator;
};

}  // namespace game
