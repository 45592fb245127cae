// Rotate: spins its object at a constant rate about its own axes, on its own, in every game state.
// Guarantees: each frame turns the object by eulerAngles x speed x the frame time (degrees per
// axis, X then Y then Z about the object's own axes); speed 0 or no angles leave it exactly still.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace game {

class Rotate : public sr::Component {
 public:
  // Set in the scene.
  float speed = 1.0f;
  glm::vec3 eulerAngles{0.0f};

  void Update() override;
};

}  // namespace game
