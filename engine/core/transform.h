// Transform: an object's place in the hierarchy and in space.
// Guarantees: the local position, rotation and scale are read as fields and written only through
// SetLocalPosition/SetLocalRotation/SetLocalScale (or the world setters and SetParent), and every
// such write marks this transform and its whole subtree as changed; a world read recomposes only
// what was marked (a move alone, under an unchanged parent, only its translation column), so an
// unchanged chain costs one flag test and a world value is always bit for bit what composing the
// chain from scratch would give. SetParent keeps children in order and can keep
// the world pose. Reparenting updates activeInHierarchy and runs the lifecycle it implies.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace sr {

class GameObject;
class Transform;

// Told when the world pose of a transform it watches may have changed (a write on it or above it, a
// reparenting) or when that transform's object changed its layer.
class TransformWatcher {
 public:
  virtual void TransformChanged(Transform& transform) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform : public Object {
 private:
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};

 public:
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}

  // The local pose, read-only: a write that bypassed the setters would leave the remembered world
  // pose of the subtree stale, so the compiler refuses one.
  const glm::vec3& localPosition = localPosition_;
  const glm::quat& localRotation = localRotation_;
  const glm::vec3& localScale = localScale_;
  // A write of the value already held changes nothing and marks nothing.
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& r);
  void SetLocalScale(const glm::vec3& s);

  GameObject& gameObject() const { return *gameObject_; }

  // One watcher at a time (its runtime's physics) hears of every change while at least one watch
  // is held; each Watch is matched by one Unwatch.
  void Watch(TransformWatcher& watcher);
  void Unwatch();
  void NotifyWatcher() {
    if (watcher_) watcher_->TransformChanged(*this);
  }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  Transform* Find(std::string_view childName) const;  // direct child by name
  Transform* root();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too

  // World space.
  glm::mat4 localToWorldMatrix() const { return World().matrix; }
  // The inverse of the world matrix, made at most once per world version: the many children one
  // still parent moves (the bullets of a pool) share one inversion instead of paying one per write.
  const glm::mat4& worldToLocalMatrix() const;
  // Changes whenever the world matrix was made anew (after a write on this transform or above it, or
  // a reparenting): equal versions of one transform mean an equal world pose and the same parent chain.
  std::uint64_t worldVersion() const { return World().version; }
  // The world matrix and its version from one walk up the chain; the reference holds until this
  // transform or an ancestor is read again after a change. `linearVersion` changes only when the
  // matrix's first three columns (turn and scale) were made anew: equal values mean those columns
  // are bit for bit as they were, and only the translation may differ.
  const glm::mat4& localToWorldMatrix(std::uint64_t& version) const {
    const WorldCache& w = World();
    version = w.version;
    return w.matrix;
  }
  const glm::mat4& localToWorldMatrix(std::uint64_t& version, std::uint64_t& linearVersion) const {
    const WorldCache& w = World();
    version = w.version;
    linearVersion = w.linearVersion;
    return w.matrix;
  }
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 lossyScale() const;
  void SetLossyScale(const glm::vec3& world);  // exact for unrotated parents
  glm::vec3 eulerAngles() const;               // world, degrees
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
  void Translate(const glm::vec3& world) { SetPosition(position() + world); }
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

 private:
  friend class GameObject;
  friend class Runtime;
  void DetachChild(Transform* child);
  // Every child joins through here. A list starts with room for a few children, so a holder that
  // gets a second child in the middle of play (a broken wall moved up to its level) grows nothing.
  void AttachChild(Transform* child);
  // Marks this transform and every descendant as changed. Stops at a transform already marked: a
  // marked transform's descendants are all marked (equivalently, an unmarked one has only unmarked
  // ancestors), which every write and every reparenting keeps true.
  void MarkChanged();
  // The remembered world pose, valid while `changed_` is false.
  struct WorldCache {
    std::uint64_t version = 0;        // 0: never made
    std::uint64_t linearVersion = 0;  // the version at which the first three columns were made
    glm::mat4 matrix{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 lossyScale{1.0f};
  };
  // Composes the pose from the local values under `up` (the parent's pose, or null for a root).
  void Compose(const WorldCache* up, WorldCache& out) const;
  // Holders at rest (a level root, a container) add nothing to their parent's pose.
  bool AtRest() const;
  // Brings the remembered pose up to date along the marked part of the chain and returns it; an
  // unmarked transform answers at once.
  const WorldCache& World() const {
    if (changed_) return Recompose();
#ifndef NDEBUG
    Verify();
#endif
    return world_;
  }
  const WorldCache& Recompose() const;
  void Verify() const;  // checked builds: aborts when the remembered pose is not a fresh composition
  Transform* parent_ = nullptr;
  mutable bool changed_ = true;  // the local values or the chain changed since world_ was made
  mutable WorldCache world_;
  GameObject* gameObject_;
  mutable std::uint64_t versions_ = 0;  // how many times world_ was made
  // What world_ was last composed from: when only the local position has changed since, under the
  // same parent pose, only the translation column is made again (a bullet's flight, a slide).
  mutable const Transform* composedUnder_ = nullptr;
  mutable std::uint64_t composedUnderVersion_ = 0;
  mutable bool composedAtRest_ = false;
  mutable bool linearChanged_ = true;  // the local rotation or scale changed since
  mutable std::uint64_t inverseVersion_ = 0;  // the world version inverse_ was made at; 0: none
  mutable glm::mat4 inverse_{1.0f};
  TransformWatcher* watcher_ = nullptr;
  std::uint32_t watches_ = 0;
  std::vector<Transform*> children_;
};

}  // namespace sr
