// Animator: a state name and when it began; triggers are the only way the state changes.
#include "engine/anim/animator.h"

#include "engine/core/time.h"

namespace sr {

void Animator::OnEnable() {
  state_ = defaultState;
  since_ = time().time;
  counting_ = true;
}

void Animator::OnDisable() {
  held_ = stateTime();
  counting_ = false;
}

void Animator::SetTrigger(std::string_view name) {
  // The history is for tests and debugging; keep it short so a long run does not grow it.
  if (triggers_.size() >= kTriggerHistory) triggers_.erase(triggers_.begin());
  triggers_.emplace_back(name);
  if (!isActiveAndEnabled()) return;
  if (state_ == name) return;
  state_ = std::string(name);
  since_ = time().time;
}

}  // namespace sr
