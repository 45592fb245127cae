// BoxCollider: an oriented box, `size` in the object's local units around `center`; in the world it
// turns with the object and stretches with its lossy scale.
#pragma once

#include "engine/physics/collider.h"

namespace sr {

class BoxCollider : public Collider {
 private:
  glm::vec3 size_{1.0f};

 public:
  const glm::vec3& size = size_;  // read-only: SetSize wakes a resting box
  void SetSize(const glm::vec3& s);

 protected:
  void BuildShape(const glm::mat4& localToWorld, WorldShape& out) const override;
};

}  // namespace sr
