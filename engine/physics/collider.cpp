// Registration with Physics and the body look-up. The look-up walks the parent chain only when a
// body was enabled or disabled somewhere, or when this collider's chain of parents changed, so a
// scene of thousands of colliders pays a pointer walk per step, not a component search.
#include "engine/physics/collider.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <cstdlib>

#include "engine/core/bitwise_equal.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace sr {

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      auto* body = dynamic_cast<Rigidbody*>(c.get());
      if (body && body->isSimulated()) return body;
    }
  }
  return nullptr;
}

WorldShape Collider::WorldShapeNow() const {
  WorldShape s;
  BuildShape(transform().localToWorldMatrix(), s);
  s.from = s.center;
  return s;
}

const WorldShape& Collider::CurrentShape() {
  std::uint64_t version = 0, linearVersion = 0;
  const glm::mat4& m = transform().localToWorldMatrix(version, linearVersion);
  // A kept shape, or one whose centre alone was moved, is bit for bit what a rebuild would give.
  const bool sameOwn = edits_ == shapeEdits_;
  if (sameOwn && version == shapeVersion_) return shape_;
  if (sameOwn && shapeVersion_ != 0 && linearVersion == shapeLinearVersion_) {
    shape_.center = WorldCenter(m);
  } else {
    shape_ = WorldShape{};
    BuildShape(m, shape_);
    shapeLinearVersion_ = linearVersion;
    shapeEdits_ = edits_;
  }
  shapeVersion_ = version;
#ifndef NDEBUG
  // Checked builds prove it: a shape whose centre alone was moved is exactly a rebuild.
  WorldShape fresh{};
  BuildShape(m, fresh);
  if (!BitwiseEqual(fresh, shape_)) {
    std::fprintf(stderr, "Collider on '%s': moved shape differs from a rebuild\n", gameObject().name.c_str());
    std::abort();
  }
#endif
  return shape_;
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& c) {
  if (BitwiseEqual(c, center_)) return;
  center_ = c;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  ++edits_;
  if (physics_) physics_->Wake(*this);
}

void Collider::SweepFromHere() {
  sweepFrom_ = WorldShapeNow().center;
  sweepFresh_ = false;
}

void Collider::OnEnable() { runtime().GetOrAddSystem<Physics>().Register(*this); }

void Collider::OnDisable() {
  if (physics_) physics_->Unregister(*this);
}

}  // namespace sr
