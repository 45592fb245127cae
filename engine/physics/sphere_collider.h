// SphereCollider: a ball of `radius` around `center`; in the world its radius grows with the
// largest axis of the object's lossy scale, so a scaled ball never shrinks below what is drawn.
#pragma once

#include "engine/physics/collider.h"

namespace sr {

class SphereCollider : public Collider {
 private:
  float radius_ = 0.5f;

 public:
  const float& radius = radius_;  // read-only: SetRadius wakes a resting ball
  void SetRadius(float r);

 protected:
  void BuildShape(const glm::mat4& localToWorld, WorldShape& out) const override;
};

}  // namespace sr
