/*
 * Closes a pair of gates once: the colliders go off immediately, while the holder stays active
 * until its shrinking tween completes.
 */
#include "game/level/gate.h"

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/tween/tweens.h"

namespace game {

void Gate::TurnOff() {
  if (closing_) return;
  closing_ = true;
  gameObject().ForEachInChildren<sr::BoxCollider>([](sr::BoxCollider& box) { box.SetEnabled(false); });
  sr::GameObject* holder = &gameObject();
  sr::TweenScale(transform(), 0.0f, CloseSeconds).OnComplete([holder] { holder->SetActive(false); });
}

}  // namespace game
