// Event<Args...>: a multicast callback.
// Guarantees: handlers run in the order they were added; raising with no handler does nothing; a
// handler may add or remove handlers or raise other events (a nested raise completes inside the
// outer one); handlers added during a raise are not called by that raise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sr {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Id Add(Handler handler) {
    const Id id = ++lastId_;
    entries_.push_back({id, std::make_shared<Slot>(Slot{std::move(handler), false})});
    return id;
  }
  Event& operator+=(Handler handler) {
    Add(std::move(handler));
    return *this;
  }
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
  std::size_t Count() const { return entries_.size(); }

  void Raise(Args... args) const {
    // Walk a snapshot of the ids so that changes made by handlers are safe.
    const std::size_t n = entries_.size();
    if (n == 0) return;
    std::vector<std::shared_ptr<Slot>> snapshot;
    snapshot.reserve(n);
    for (const auto& e : entries_) snapshot.push_back(e.slot);
    for (const auto& slot : snapshot) {
      if (!slot->removed) slot->fn(args...);
    }
  }
  void operator()(Args... args) const { Raise(args...); }

 private:
  struct Slot {
    Handler fn;
    bool removed;
  };
  struct Entry {
    Id id;
    std::shared_ptr<Slot> slot;
  };
  std::vector<Entry> entries_;
  Id lastId_ = 0;
};

}  // namespace sr
