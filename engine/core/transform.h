// Transform: an object's place in the hierarchy and in space.
// Guarantees: local position, rotation and scale are plain fields; world values are derived from the
// parent chain on every read, so they are never stale; SetParent keeps children in order and can keep
// the world pose. Reparenting updates activeInHierarchy and runs the lifecycle it implies.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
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
  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace sr
