// Forces are gathered as an acceleration for the next step; impulses act on velocity at once, so a
// jump or a knock-back is visible to code that runs before that step.
#include "engine/physics/rigidbody.h"

#include "engine/core/runtime.h"
#include "engine/physics/physics.h"

namespace sr {

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (isKinematic) return;  // moved by its owner only
  const float invMass = mass > 0.0f ? 1.0f / mass : 0.0f;
  switch (mode) {
    case ForceMode::Force:
      pendingAcceleration_ += force * invMass;
      break;
    case ForceMode::Acceleration:
      pendingAcceleration_ += force;
      break;
    case ForceMode::Impulse:
      velocity += force * invMass;
      break;
    case ForceMode::VelocityChange:
      velocity += force;
      break;
  }
}

void Rigidbody::OnEnable() { runtime().GetOrAddSystem<Physics>().Register(*this); }

void Rigidbody::OnDisable() {
  if (physics_) physics_->Unregister(*this);
}

}  // namespace sr
