// Rotate: spins its object at a constant rate about its own axes, on its own, in every game state.
// Guarantees: each frame turns the object by eulerAngles x speed x the frame time (degrees per
// axis, X then Y then Z about the object's own axes); speed 0 or no angles leave it exactly still.
// The turn of a frame is worked out again only when the step changes (a new frame time, rate or
// angles), so a steady frame rate costs one quaternion product per spinner, to the same bits.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace game {

class Rotate : public sr::Component {
 public:
  // Set in the scene.
  float speed = 1.0f;
  glm::vec3 eulerAngles{0.0f};

  void Update() override;

 private:
  glm::vec3 lastStep_{0.0f};  // the step the turn below belongs to (zero: none yet)
  glm::quat lastTurn_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
