// Rotate: the per-frame turn, kept while the step stays the same.
#include "game/level/rotate.h"

#include "engine/core/bitwise_equal.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game {

void Rotate::Update() {
  const glm::vec3 step = eulerAngles * speed * time().deltaTime;
  if (step == glm::vec3(0.0f)) return;
  // Compared by bits: a step equal by value (-0 beside 0) may still make a different turn.
  if (!sr::BitwiseEqual(step, lastStep_)) {
    lastStep_ = step;
    lastTurn_ = glm::quat(glm::radians(step));
  }
  sr::Transform& t = transform();
  t.SetLocalRotation(t.localRotation * lastTurn_);  // about the object's own axes
}

}  // namespace game
