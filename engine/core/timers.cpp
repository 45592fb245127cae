// Timers are kept in one vector; new ones wait in `incoming_` until the next Update, so a callback
// can schedule freely while the list is being walked.
#include "engine/core/timers.h"

#include <algorithm>

namespace sr {

Timers::Id Timers::Push(Entry entry, Object* owner) {
  entry.id = ++lastId_;
  entry.hasOwner = owner != nullptr;
  entry.ownerRegistry = owner ? owner->registry() : nullptr;
  entry.ownerIndex = owner ? owner->handleIndex() : 0;
  entry.ownerGeneration = owner ? owner->handleGeneration() : 0;
  entry.cancelled = false;
  incoming_.push_back(std::move(entry));
  return lastId_;
}

Timers::Id Timers::DelayedCall(float seconds, std::function<void()> fn, Object* owner) {
  return Push({0, Kind::Delayed, std::max(0.0f, seconds), 0.0f, std::move(fn), {}, false, nullptr, 0, 0, false},
              owner);
}

Timers::Id Timers::GameTimeCall(float seconds, std::function<void()> fn, Object* owner) {
  return Push({0, Kind::GameDelayed, std::max(0.0f, seconds), 0.0f, std::move(fn), {}, false, nullptr, 0, 0, false},
              owner);
}

Timers::Id Timers::RepeatingCall(float firstDelay, float interval, std::function<void()> fn, Object* owner) {
  return Push({0, Kind::Repeating, std::max(0.0f, firstDelay), std::max(interval, 1e-4f), std::move(fn), {}, false,
               nullptr, 0, 0, false},
              owner);
}

Timers::Id Timers::StartRoutine(std::function<bool()> step, Object* owner) {
  return Push({0, Kind::Routine, 0.0f, 0.0f, {}, std::move(step), false, nullptr, 0, 0, false}, owner);
}

void Timers::Cancel(Id id) {
  for (auto& e : entries_)
    if (e.id == id) e.cancelled = true;
  for (auto& e : incoming_)
    if (e.id == id) e.cancelled = true;
}

void Timers::CancelOwnedBy(const Object* owner) {
  auto match = [&](Entry& e) {
    if (e.hasOwner && e.ownerRegistry == owner->registry() && e.ownerIndex == owner->handleIndex() &&
        e.ownerGeneration == owner->handleGeneration())
      e.cancelled = true;
  };
  std::for_each(entries_.begin(), entries_.end(), match);
  std::for_each(incoming_.begin(), incoming_.end(), match);
}

bool Timers::OwnerAlive(const Entry& e) const {
  return !e.hasOwner || (e.ownerRegistry && e.ownerRegistry->IsAlive(e.ownerIndex, e.ownerGeneration));
}

void Timers::Update(float deltaTime, float unscaledDeltaTime) {
  for (auto& e : incoming_) entries_.push_back(std::move(e));
  incoming_.clear();

  // Index loop: callbacks only append to incoming_, never to entries_.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.cancelled) continue;
    if (!OwnerAlive(e)) {
      e.cancelled = true;
      continue;
    }
    switch (e.kind) {
      case Kind::Delayed:
      case Kind::GameDelayed:
        e.remaining -= e.kind == Kind::Delayed ? unscaledDeltaTime : deltaTime;
        if (e.remaining <= 1e-6) {
          e.cancelled = true;
          auto fn = std::move(e.call);
          fn();
        }
        break;
      case Kind::Repeating: {
        e.remaining -= deltaTime;
        // A long frame may owe several calls; pay them all, in order.
        int guard = 0;
        while (e.remaining <= 1e-6 && !entries_[i].cancelled && OwnerAlive(entries_[i]) && guard++ < 64) {
          entries_[i].remaining += entries_[i].interval;
          auto fn = entries_[i].call;
          fn();
        }
        break;
      }
      case Kind::Routine: {
        auto step = e.routine;
        if (step()) entries_[i].cancelled = true;
        break;
      }
    }
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.cancelled; }),
                 entries_.end());
}

}  // namespace sr
