// Rigidbody: makes its object (and the colliders below it) a body in the runtime's Physics.
// Guarantees: a non-kinematic body is integrated every fixed step (gravity, forces, velocity,
// angular velocity) and, with gravity on, lands and rests on the ground plane; a kinematic body is
// never moved by Physics but still counts as a body for trigger events and is swept from where it
// stood at the previous step. A disabled Rigidbody is no body at all.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace sr {

class Physics;

enum class ForceMode {
  Force,           // mass * distance / s^2, applied over the next fixed step
  Acceleration,    // distance / s^2, applied over the next fixed step, ignores mass
  Impulse,         // mass * distance / s, changes velocity at once
  VelocityChange,  // distance / s, changes velocity at once, ignores mass
};

class Rigidbody : public Component {
 public:
  glm::vec3 velocity{0.0f};
  glm::vec3 angularVelocity{0.0f};  // radians per second, world axes
  float mass = 1.0f;
  bool useGravity = true;
  bool isKinematic = false;

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

  // Resting on the ground plane after the last fixed step.
  bool isGrounded() const { return grounded_; }
  // Registered with Physics: enabled on an active object.
  bool isSimulated() const { return physics_ != nullptr; }

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class Physics;
  Physics* physics_ = nullptr;
  std::uint32_t slot_ = 0;
  glm::vec3 pendingAcceleration_{0.0f};
  float lowest_ = 0.0f;  // scratch: the lowest point of the body's solid colliders this step
  bool hasSolid_ = false;
  bool grounded_ = false;
};

}  // namespace sr
