#include "game/level/rotate.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game {

void Rotate::Update() {
  const glm::vec3 step = eulerAngles * speed * time().deltaTime;
  if (step == glm::vec3(0.0f)) return;
  sr::Transform& t = transform();
  const glm::quat turn = glm::quat(glm::radians(step));
  t.SetLocalRotation(t.localRotation * turn);  // about the object's own axes
}

}  // namespace game
