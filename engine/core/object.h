// Object, Registry and Ref<T>: identity and safe references for everything a scene owns.
// Guarantees: every live Object has a slot in its runtime's Registry; destroying it bumps the slot's
// generation, so every Ref<T> to it reads as empty from then on, never as a dangling pointer.
// Assumption: a Ref never outlives the Runtime whose objects it points into.
#pragma once

#include <cstdint>
#include <cstddef>

#include "engine/core/slot_pool.h"

namespace sr {

class Runtime;
class Registry;

class Object {
 public:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Registry* registry() const { return registry_; }
  std::uint32_t handleIndex() const { return index_; }
  std::uint32_t handleGeneration() const { return generation_; }

 private:
  friend class Registry;
  Registry* registry_ = nullptr;
  std::uint32_t index_ = UINT32_MAX;
  std::uint32_t generation_ = 0;
};

class Registry {
 public:
  void Register(Object& object);
  void Unregister(Object& object);
  bool IsAlive(std::uint32_t index, std::uint32_t generation) const { return slots_.IsAlive(index, generation); }
  Object* Resolve(std::uint32_t index, std::uint32_t generation) const {
    Object* const* o = slots_.Get(index, generation);
    return o ? *o : nullptr;
  }
  std::size_t LiveCount() const { return slots_.LiveCount(); }
  // How many objects have left so far. While it stands still, every handle that resolved since it
  // last moved still resolves: a frame's worth of checks on long-lived handles can be one compare.
  std::uint64_t releases() const { return releases_; }

 private:
  SlotPool<Object*, /*Stable=*/false> slots_;  // read on every handle look-up: one flat array
  std::uint64_t releases_ = 0;
};

// A generation-checked handle. Reads as null once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(T& target) { Reset(&target); }
  template <class U>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    const Object* o = target;
    registry_ = o ? o->registry() : nullptr;
    index_ = o ? o->handleIndex() : 0;
    generation_ = o ? o->handleGeneration() : 0;
    if (o && !registry_) ptr_ = nullptr;  // not (or no longer) in a scene
  }

  T* Get() const { return registry_ && registry_->IsAlive(index_, generation_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

 private:
  T* ptr_ = nullptr;
  Registry* registry_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// Ties a callback to an owner's life. Without an owner it is always alive; with one, it is alive
// exactly as long as the owner (an owner that is in no scene counts as gone).
class OwnerLink {
 public:
  OwnerLink() = default;
  explicit OwnerLink(const Object* owner) : owned_(owner != nullptr), owner_(owner) {}
  bool Alive() const { return !owned_ || owner_; }
  bool OwnedBy(const Object* object) const { return owned_ && object && owner_.Get() == object; }
  const Object* Get() const { return owner_.Get(); }  // the live owner, or null

 private:
  bool owned_ = false;
  Ref<const Object> owner_;
};

}  // namespace sr
