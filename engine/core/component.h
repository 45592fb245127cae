// Component: a behaviour attached to a GameObject, called by the Runtime at fixed moments.
// Guarantees (kept by Runtime): Awake once, when its object first becomes active in the hierarchy;
// OnEnable/OnDisable on every change of active-and-enabled; Start once, before its first
// FixedUpdate or Update; OnDestroy once, for components that were awoken. Within a phase, lower
// ExecutionOrder() runs first, then creation order.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace sr {

class GameObject;
class Transform;
class Runtime;
class Collider;
struct Time;

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  // Read by nearly every component every frame: kept beside the object pointer, one load each.
  Transform& transform() const { return *transform_; }
  Runtime& runtime() const;
  const Time& time() const { return *time_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Lower runs first within each phase. Override as a constant per class.
  virtual int ExecutionOrder() const { return 0; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}

  // The per-frame phases a class overrides. AddComponent records them, so a frame calls each
  // component only in the phases it has code for; a component attached another way is called in all.
  // Bit i is phase list i of the runtime: 0 FixedUpdate, 1 Update, 2 LateUpdate.
  enum Phase : std::uint8_t { FixedUpdatePhase = 1, UpdatePhase = 2, LateUpdatePhase = 4, AllPhases = 7 };
  template <class T>
  static constexpr std::uint8_t PhasesOf() {
    using Base = void (Component::*)();
    std::uint8_t p = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Base>) p |= FixedUpdatePhase;
    if constexpr (!std::is_same_v<decltype(&T::Update), Base>) p |= UpdatePhase;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Base>) p |= LateUpdatePhase;
    return p;
  }
  std::uint8_t phases() const { return phases_; }

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  std::uint64_t creationSequence() const { return sequence_; }

 private:
  friend class Runtime;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;  // its object's, set on attach
  const Time* time_ = nullptr;      // its runtime's clock, set on attach
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableDelivered_ = false;  // OnEnable has run and OnDisable not yet
  bool waking_ = false;           // created inside a build batch, not yet woken
  bool destroyQueued_ = false;
  bool destroyed_ = false;
  int order_ = 0;  // ExecutionOrder() as read when it last joined the phase lists
  std::uint32_t listed_[3] = {};  // its index in each phase list when last seen there: checked before use
  std::uint8_t phases_ = AllPhases;
  std::uint64_t sequence_ = 0;
};

}  // namespace sr
