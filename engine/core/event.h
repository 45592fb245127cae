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
      if (it->id == id && !it->slot->removed) {
        it->slot->removed = true;
        Erase(it);
        return;
      }
    }
  }
  void Clear() {
    for (auto& e : entries_) e.slot->removed = true;
    if (depth_ == 0) entries_.clear();
    else swept_ = false;
  }
  // Handlers that can still run (those whose owner is gone do not count).
  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += !e.slot->removed && e.slot->owner.Alive() ? 1 : 0;
    return n;
  }

  void Raise(Args... args) const {
    DropDead();
    // Walked by index up to the count at the start, so handlers added by this raise's handlers wait
    // for the next one. While any raise is under way, removed entries stay in place (marked) and are
    // swept when the outermost raise ends, so indices never shift under a walk and a raise, nested
    // or not, allocates nothing.
    const std::size_t n = entries_.size();
    if (n == 0) return;
    struct Leave {
      const Event* event;
      ~Leave() {
        if (--event->depth_ == 0 && !event->swept_) event->Sweep();
      }
    } leave{this};
    ++depth_;
    // Destroys wait for the end of the frame, so no owner dies inside this walk. A handler may add
    // entries (moving the list), never a slot: read the slot afresh for every handler.
    for (std::size_t i = 0; i < n; ++i) {
      Slot* slot = entries_[i].slot.get();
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
    std::unique_ptr<Slot> slot;  // a running handler's slot never moves
  };
  Id Push(OwnerLink owner, Handler handler) {
    DropDead();
    const Id id = ++lastId_;
    entries_.push_back({id, std::make_unique<Slot>(Slot{std::move(handler), owner, false})});
    return id;
  }
  // Takes out an entry already marked removed: now, or when the raises under way have ended.
  template <class It>
  void Erase(It it) const {
    if (depth_ == 0)
      entries_.erase(it);
    else
      swept_ = false;
  }
  void Sweep() const {
    std::erase_if(entries_, [](const Entry& e) { return e.slot->removed; });
    swept_ = true;
  }
  void DropDead() const {
    bool any = false;
    for (auto& e : entries_) {
      if (!e.slot->removed && !e.slot->owner.Alive()) {
        e.slot->removed = true;
        any = true;
      }
    }
    if (!any) return;
    if (depth_ == 0)
      Sweep();
    else
      swept_ = false;
  }

  mutable std::vector<Entry> entries_;  // a raise drops the handlers whose owner is gone
  mutable std::size_t depth_ = 0;       // how many raises are under way
  mutable bool swept_ = true;           // false: removed entries wait for the outermost raise to end
  Id lastId_ = 0;
};

}  // namespace sr
