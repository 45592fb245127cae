// Transform: an object's place in the hierarchy and in space.
// Guarantees: local position, rotation and scale are plain fields; world values are derived from the
// parent chain on every read, so they are never stale (the world matrix and rotation are remembered
// and reused while this transform's and every ancestor's local values are bit for bit the same, so a
// reused value equals a recomputed one exactly); SetParent keeps children in order and can keep the
// world pose. Reparenting updates activeInHierarchy and runs the lifecycle it implies.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace sr {

class GameObject;

class Transform : public Object {
 public:
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  GameObject& gameObject() const { return *gameObject_; }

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
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  // Changes whenever the world matrix may have changed (read it after a world read): equal
  // versions of one transform mean an equal world pose and the same parent chain.
  std::uint64_t worldVersion() const { return World().version; }
  // The world matrix and its version from one walk up the chain; the reference holds until this
  // transform or an ancestor is read again after a change.
  const glm::mat4& localToWorldMatrix(std::uint64_t& version) const {
    const WorldCache& w = World();
    version = w.version;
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
  // The remembered world pose and the inputs it was made from. What a read compares comes first, so
  // checking a still chain touches as few cache lines as possible.
  struct WorldCache {
    std::uint64_t version = 0;  // 0: never made (or dropped by a reparenting)
    const Transform* parent = nullptr;  // the parent it was made under, at parentVersion
    std::uint64_t parentVersion = 0;
    glm::vec3 position{0.0f};  // the local values it was made from
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::mat4 matrix{1.0f};
    mutable glm::mat4 inverse{1.0f};   // made on demand, for the version in inverseVersion
    mutable std::uint64_t inverseVersion = 0;
  };
  // Brings the cache up to date along the parent chain and returns it.
  const WorldCache& World() const;
  Transform* parent_ = nullptr;
  mutable WorldCache world_;
  GameObject* gameObject_;
  mutable std::uint64_t versions_ = 0;  // how many times world_ was made
  std::vector<Transform*> children_;
};

}  // namespace sr
