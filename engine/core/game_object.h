// GameObject: a named node of the scene with a Transform and its components.
// Guarantees: activeInHierarchy is true exactly when the object and all its ancestors are active;
// look-ups visit this object first, then its children depth-first in order (pre-order), and skip
// inactive objects unless asked not to; components are kept in the order they were added.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace sr {

class GameObject : public Object {
 public:
  GameObject(Runtime& runtime, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  // Read-only: written with SetLayer, which tells whoever watches this object's transform (its
  // still colliders are binned by layer).
  const int& layer = layer_;
  void SetLayer(int layer);

  Runtime& runtime() const { return *runtime_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  // The template this object tree was built from ("" when it was made by hand).
  const std::string& prefabName() const { return prefabName_; }

  template <class T, class... A>
  T& AddComponent(A&&... args);

  // The answer for each of the last two types asked, found or not, is kept until the component list
  // changes: a bullet asking everything it hits for the pass-through marker casts once per thing.
  template <class T>
  T* GetComponent() const {
    const std::type_info* type = &typeid(T);
    for (const LookUp& l : lookUps_)
      if (l.type == type && l.version == componentsVersion_) return static_cast<T*>(const_cast<void*>(l.found));
    T* found = nullptr;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) {
          found = t;
          break;
        }
    lookUps_[nextLookUp_] = {type, componentsVersion_, found};
    nextLookUp_ ^= 1u;
    return found;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // Calls fn(T&) on every component GetComponentsInChildren would list, in the same order, without
  // making the list (for code that runs during play). fn must not change the hierarchy it walks.
  template <class T, class Fn>
  void ForEachInChildren(Fn&& fn, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
    for (Transform* child : transform_.children()) child->gameObject().ForEachInChildren<T>(fn, includeInactive);
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      const GameObject& go = t->gameObject();
      if (!includeInactive && !go.activeInHierarchy_) continue;
      if (auto* c = go.GetComponent<T>()) return c;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  bool destroyQueued() const { return destroyQueued_; }

 private:
  friend class Runtime;
  friend class Transform;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children())
      child->gameObject().CollectInChildren<T>(out, includeInactive);
  }
  void AttachComponent(std::unique_ptr<Component> component);

  Runtime* runtime_;
  int layer_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint64_t componentsVersion_ = 1;  // moves on every attach and every destroy of a component
  struct LookUp {
    const std::type_info* type = nullptr;
    std::uint64_t version = 0;
    const void* found = nullptr;
  };
  mutable std::array<LookUp, 2> lookUps_{};
  mutable std::uint8_t nextLookUp_ = 0;
  std::string prefabName_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyQueued_ = false;
  bool dontDestroyOnLoad_ = false;
  std::size_t storeIndex_ = 0;
};

template <class T, class... A>
T& GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component");
  auto owned = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *owned;
  ref.phases_ = Component::PhasesOf<T>();
  AttachComponent(std::move(owned));
  return ref;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}

// Shows or hides the object `go` refers to; nothing when it is gone.
inline void SetActive(const Ref<GameObject>& go, bool active) {
  if (GameObject* g = go.Get()) g->SetActive(active);
}

}  // namespace sr
