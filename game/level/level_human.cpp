/*
 * Switches a figure from its animator's object to HumanPose, using the animator that Start caches.
 */
#include "game/level/level_human.h"

namespace game {

void Level_Human::Start() {
  // Inactive children count too, so a hidden animator is still found.
  animator = GetComponentInChildren<sr::Animator>(/*includeInactive=*/true);
  if (sr::GameObject* pose = HumanPose.Get()) pose->SetActive(false);
  if (sr::Animator* a = animator.Get()) a->SetEnabled(true);
}

void Level_Human::ResetToInitialPositions() {
  if (sr::Animator* a = animator.Get()) {
    a->gameObject().SetActive(false);
    a->SetEnabled(false);
  }
  if (sr::GameObject* pose = HumanPose.Get()) pose->SetActive(true);
}

}  // namespace game
