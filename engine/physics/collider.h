// Collider: the base of every shape that takes part in trigger events.
// Guarantees: an enabled collider on an active object is registered with the runtime's Physics
// (registration follows OnEnable/OnDisable, so a disabled or deactivated collider is forgotten at
// once, with every overlap it was part of); its world shape follows its transform (position,
// rotation, lossy scale); it belongs to its own Rigidbody or else to its nearest ancestor's.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/physics/world_shape.h"

namespace sr {

class Physics;
class Rigidbody;

class Collider : public Component {
 private:
  bool isTrigger_ = false;
  glm::vec3 center_{0.0f};

 public:
  // Read-only: written with the setters, which wake the collider if it rests (a still collider is
  // binned once and only these writes, a move or a switch bring it back).
  const bool& isTrigger = isTrigger_;
  const glm::vec3& center = center_;  // in the object's local space
  void SetIsTrigger(bool trigger);
  void SetCenter(const glm::vec3& c);

  // The nearest simulated (enabled, active) Rigidbody on this object or an ancestor, or null.
  Rigidbody* attachedRigidbody() const;

  // The shape where it stands now (no sweep).
  WorldShape WorldShapeNow() const;
  Aabb bounds() const { return WorldShapeNow().SweptBounds(); }

  // A collider moved by a jump (a pooled object put back at its spawn point) calls this so the next
  // step tests it where it stands, not along the jump.
  void ResetSweep() { sweepFresh_ = true; }
  // A body launched from where it stands (a pooled bullet leaving its muzzle) calls this after it was
  // placed and before the step that first moves it: that step then tests the whole way from here,
  // instead of starting where the integration has already put it.
  void SweepFromHere();

  void OnEnable() final;
  void OnDisable() final;

 protected:
  // The shape's own size changed (a box's size, a sphere's radius). Every write of a field
  // BuildShape reads besides the matrix (the centre, the size) comes through here.
  void ShapeChanged();
  // The shape in world space, given the object's local-to-world matrix. Its centre is WorldCenter;
  // everything else it sets is read off the matrix's first three columns only.
  virtual void BuildShape(const glm::mat4& localToWorld, WorldShape& out) const = 0;
  glm::vec3 WorldCenter(const glm::mat4& localToWorld) const {
    return glm::vec3(localToWorld * glm::vec4(center_, 1.0f));
  }

 private:
  friend class Physics;
  // What every step reads of a collider comes first; the shapes themselves follow.
  Physics* physics_ = nullptr;       // set while registered
  std::uint32_t slot_ = 0;           // index in the Physics collider list while registered
  std::uint32_t registration_ = 0;   // bumped on every registration; old overlaps never match it
  // Resting: binned once among the still colliders while its shape, layer, trigger flag and bodiless
  // state stay as they were; any change wakes it into the per-step set.
  static constexpr std::uint32_t kNotResting = UINT32_MAX;
  std::uint32_t restSlot_ = kNotResting;
  std::uint32_t stillSteps_ = 0;  // steps in a row in which its world shape stayed the same
  // The world shape made at the step before, kept while the world matrix (by version), centre and
  // size are unchanged (by the count of their writes): a still collider is not rebuilt every step.
  std::uint64_t shapeVersion_ = 0;  // the transform's world version shape_ was made at; 0: none
  std::uint64_t shapeLinearVersion_ = 0;  // its linear version then: equal, only the centre can move
  std::uint32_t edits_ = 0;       // writes of the centre, size or trigger flag so far
  std::uint32_t shapeEdits_ = 0;  // edits_ when shape_ was made
  // Cached body look-up, valid until a body at or above it comes or goes or the parent chain changes.
  Rigidbody* body_ = nullptr;
  std::uint64_t bodyEpoch_ = UINT64_MAX;
  std::uint64_t chainKey_ = 0;
  std::uint64_t chainVersion_ = 0;  // the linear version at which chainKey_ was last confirmed
  glm::vec3 sweepFrom_{0.0f};        // world centre at the previous fixed step
  bool sweepFresh_ = true;           // no previous step yet: test without sweeping
  const WorldShape& CurrentShape();
  WorldShape shape_;
  WorldShape lastShape_;
};

}  // namespace sr
