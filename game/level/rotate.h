// Rotate: spins its object at a constant rate about its own axes, on its own, in every game state.
// Guarantees: each frame turns the object by eulerAngles x speed x the frame time (degrees per
// axis, X then Y then Z about the object's own axes); speed 0 or no angles leave it exactly still.
// The turn of a frame is worked out again only when what makes it changes (the frame time, rate or
// angles, compared by bits), so a steady frame rate costs one quaternion product per spinner.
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
  void Retune(float deltaTime);  // makes the turn anew from the current inputs
  // What the turn below was made from; `known_` false: nothing yet.
  struct Inputs {
    glm::vec3 eulerAngles;
    float speed;
    float deltaTime;
  };
  Inputs last_{};
  bool known_ = false;
  bool still_ = true;  // the step of last_ is zero: the object does not turn
  glm::quat lastTurn_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
