// Timers keep absolute due times on the runtime's two clocks (double, so long runs do not drift).
// New calls wait in `incoming_` until the next RunDue, so a callback can schedule freely while the
// list is being walked.
#include "engine/core/timers.h"

#include <algorithm>
#include <limits>

namespace sr {

namespace {
// Float delays meet double clocks: a call due within this much of a frame's time is due then.
constexpr double kDueSlack = 1e-6;
}  // namespace

Timers::Id Timers::Push(Entry entry, Object* owner) {
  entry.id = ++lastId_;
  entry.owner = OwnerLink(owner);
  entry.cancelled = false;
  incoming_.push_back(std::move(entry));
  return lastId_;
}

Timers::Id Timers::DelayedCall(float seconds, std::function<void()> fn, Object* owner) {
  Entry e;
  e.kind = Kind::Delayed;
  e.due = clock_.unscaledTime + std::max(0.0f, seconds);
  e.call = std::move(fn);
  return Push(std::move(e), owner);
}

Timers::Id Timers::GameTimeCall(float seconds, std::function<void()> fn, Object* owner) {
  Entry e;
  e.kind = Kind::GameDelayed;
  e.due = clock_.time + std::max(0.0f, seconds);
  e.call = std::move(fn);
  return Push(std::move(e), owner);
}

Timers::Id Timers::RepeatingCall(float firstDelay, float interval, std::function<void()> fn, Object* owner) {
  Entry e;
  e.kind = Kind::Repeating;
  e.due = clock_.time + std::max(0.0f, firstDelay);
  e.interval = std::max(interval, 1e-4f);
  e.call = std::move(fn);
  return Push(std::move(e), owner);
}

Timers::Id Timers::StartRoutine(std::function<bool()> step, Object* owner) {
  Entry e;
  e.kind = Kind::Routine;
  e.routine = std::move(step);
  return Push(std::move(e), owner);
}

void Timers::Cancel(Id id) {
  for (auto& e : entries_)
    if (e.id == id) e.cancelled = changed_ = true;
  for (auto& e : incoming_)
    if (e.id == id) e.cancelled = true;
}

void Timers::CancelOwnedBy(const Object* owner) {
  auto match = [&](Entry& e) {
    if (e.owner.OwnedBy(owner)) e.cancelled = changed_ = true;
  };
  std::for_each(entries_.begin(), entries_.end(), match);
  std::for_each(incoming_.begin(), incoming_.end(), match);
}

bool Timers::Due(const Entry& e) const {
  const double now = e.kind == Kind::Delayed ? clock_.unscaledTime : clock_.time;
  return e.due <= now + kDueSlack;
}

void Timers::RunDue() {
  // Nothing new, nothing cancelled, nobody gone and nothing due: a walk would change nothing.
  if (incoming_.empty() && !changed_ && !routines_ && registry_ && registry_->releases() == releasesSeen_ &&
      clock_.unscaledTime + kDueSlack < nextReal_ && clock_.time + kDueSlack < nextGame_)
    return;
  for (auto& e : incoming_) entries_.push_back(std::move(e));
  incoming_.clear();

  // Index loop: callbacks only append to incoming_, never to entries_.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.cancelled) continue;
    if (!e.owner.Alive()) {
      e.cancelled = true;
      continue;
    }
    switch (e.kind) {
      case Kind::Delayed:
      case Kind::GameDelayed:
        if (Due(e)) {
          e.cancelled = true;
          auto fn = std::move(e.call);
          fn();
        }
        break;
      case Kind::Repeating: {
        // A long frame may owe several calls; pay them all, in order. The guard only stops a
        // runaway interval from stalling the frame.
        int guard = 0;
        while (Due(entries_[i]) && !entries_[i].cancelled && entries_[i].owner.Alive() && guard++ < 256) {
          entries_[i].due += entries_[i].interval;
          entries_[i].call();  // entries_ does not move during the walk
        }
        break;
      }
      case Kind::Routine: {
        if (e.routine()) entries_[i].cancelled = true;
        break;
      }
    }
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.cancelled; }),
                 entries_.end());
  // What the next frames must wait for. Callbacks of this walk may have cancelled or scheduled calls:
  // the first left `changed_` set or an entry in incoming_, so the next frame walks anyway.
  nextReal_ = nextGame_ = std::numeric_limits<double>::infinity();
  routines_ = false;
  for (const Entry& e : entries_) {
    switch (e.kind) {
      case Kind::Delayed: nextReal_ = std::min(nextReal_, e.due); break;
      case Kind::GameDelayed:
      case Kind::Repeating: nextGame_ = std::min(nextGame_, e.due); break;
      case Kind::Routine: routines_ = true; break;
    }
  }
  changed_ = false;
  releasesSeen_ = registry_ ? registry_->releases() : 0;
}

}  // namespace sr
