// Rotate: the per-frame turn, kept while the step stays the same.
#include "game/level/rotate.h"

#include "engine/core/bitwise_equal.h"
#include "engine/core/quat_product.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game {

void Rotate::Update() {
  const float dt = time().deltaTime;
  // Compared by bits: inputs equal by value (-0 beside 0) may still make a different step.
  if (!known_ || !sr::BitwiseEqual(dt, last_.deltaTime) || !sr::BitwiseEqual(speed, last_.speed) ||
      !sr::BitwiseEqual(eulerAngles, last_.eulerAngles))
    Retune(dt);
  if (still_) return;
  sr::Transform& t = transform();
  t.SetLocalRotation(sr::QuatProduct(t.localRotation, lastTurn_));  // about the object's own axes
}

[[gnu::noinline]] void Rotate::Retune(float deltaTime) {
  last_ = {eulerAngles, speed, deltaTime};
  known_ = true;
  const glm::vec3 step = eulerAngles * speed * deltaTime;
  still_ = step == glm::vec3(0.0f);
  lastTurn_ = glm::quat(glm::radians(step));
}

}  // namespace game
