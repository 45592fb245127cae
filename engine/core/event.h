// Event<Args...>: a multicast callback whose handlers live exactly as long as their owners.
// Guarantees: handlers run in the order they were added; raising with no handler does nothing; a
// handler may add or remove handlers or raise other events (a nested raise completes inside the
// outer one); handlers added during a raise are not called by that raise; a handler added with an
// owner (a Component or a GameObject) never runs once that owner is destroyed, and is dropped.
// A handler that captures anything needs an owner, so a component's `[this]` can never outlive it:
// only a capture-free function may be added without one. Listeners that are not scene objects
// (a test's counter, the app's own loop) say so with AddUnowned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace sr {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Function = void (*)(Args...);
  using Id = std::uint64_t;

  // The handler runs until `owner` is destroyed (or Remove), then is dropped.
  Id Add(const Object& owner, Handler handler) { return Push(OwnerLink(&owner), std::move(handler)); }
  Id Add(const Object* owner, Handler handler) {
    if (!owner) return 0;  // no owner to tie it to: nothing is added
    return Push(OwnerLink(owner), std::move(handler));
  }
  // A capture-free function (or lambda) holds nothing that can die.
  Id Add(Function fn) { return Push(OwnerLink(), Handler(fn)); }
  // A handler that captures needs an owner: Add(owner, handler).
  template <class F>
    requires(!std::is_convertible_v<F, Function>)
  Id Add(F&&) = delete;
  // For listeners that are not scene objects and outlive the event themselves.
  Id AddUnowned(Handler handler) { return Push(OwnerLink(), std::move(handler)); }

  void Remove(Id id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->id == id) {
        it->slot->removed = true;
        entries_.erase(it);
        return;
      }
    }
  }
  void Clear() {
    for (auto& e : entries_) e.slot->removed = true;
    entries_.clear();
  }
  // Handlers that can still run (those whose owner is gone do not count).
  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += e.slot->owner.Alive() ? 1 : 0;
    return n;
  }

  void Raise(Args... args) const {
    DropDead();
    // Walk a snapshot so that changes made by handlers are safe.
    const std::size_t n = entries_.size();
    if (n == 0) return;
    // One kept snapshot list per nesting depth, so a raise allocates nothing once its lists have
    // grown. Read by index: a nested raise may add a depth and move the lists.
    const std::size_t depth = depth_;
    if (snapshots_.size() <= depth) snapshots_.emplace_back();
    snapshots_[depth].clear();
    for (const auto& e : entries_) snapshots_[depth].push_back(e.slot);
    struct Leave {
      const Event* event;
      std::size_t depth;
      ~Leave() {
        event->snapshots_[depth].clear();  // the slots of removed handlers go now
        event->depth_ = depth;
      }
    } leave{this, depth};
    depth_ = depth + 1;
    // Destroys wait for the end of the frame, so no owner dies inside this walk.
    for (std::size_t i = 0; i < n; ++i) {
      Slot* slot = snapshots_[depth][i].get();
      if (!slot->removed) slot->fn(args...);
    }
  }
  void operator()(Args... args) const { Raise(args...); }

 private:
  struct Slot {
    Handler fn;
    OwnerLink owner;
    bool removed = false;
  };
  struct Entry {
    Id id;
    std::shared_ptr<Slot> slot;
  };
  Id Push(OwnerLink owner, Handler handler) {
    DropDead();
    const Id id = ++lastId_;
    entries_.push_back({id, std::make_shared<Slot>(Slot{std::move(handler), owner, false})});
    // The first raise's snapshot list gets its room now, while handlers are added (a scene being
    // built), not in the middle of play.
    if (snapshots_.empty()) snapshots_.emplace_back();
    if (snapshots_[0].capacity() < entries_.size()) snapshots_[0].reserve(2 * entries_.size());
    return id;
  }
  void DropDead() const {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->slot->owner.Alive()) {
        ++it;
      } else {
        it->slot->removed = true;
        it = entries_.erase(it);
      }
    }
  }

  mutable std::vector<Entry> entries_;  // a raise drops the handlers whose owner is gone
  mutable std::vector<std::vector<std::shared_ptr<Slot>>> snapshots_;  // the handlers of the raises under way
  mutable std::size_t depth_ = 0;                                      // how many raises are under way
  Id lastId_ = 0;
};

}  // namespace sr
