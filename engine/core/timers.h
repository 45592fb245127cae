// Timers: delayed calls, repeating calls and frame-stepped routines.
// Guarantees: delayed calls run on the real (unscaled) clock, game-time calls and repeating calls on
// game time; a call runs in the first frame whose time has reached "the time of the frame it was
// scheduled in + its delay" (a call that comes due exactly at a frame's end runs in that frame), so
// it never ends a frame early, whether it was scheduled from Update or between frames; a long frame
// pays every repeat it owes, in order; a call with an owner never runs after its owner is
// destroyed; calls due in the same frame run in the order they were scheduled; a call scheduled
// while others run waits for the next frame; a cancelled call never runs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace sr {

class Timers {
 public:
  using Id = std::uint64_t;

  // Reads its clocks from `clock` (the runtime's Time, which the runtime moves to the new frame's
  // time at the start of each frame), so a call scheduled anywhere in a frame counts from the
  // frame's own time, and between frames from the last frame's.
  // `registry` (optional) tells when an object has left: until one has, a frame with nothing due
  // needs no walk.
  explicit Timers(const Time& clock, const Registry* registry = nullptr) : clock_(clock), registry_(registry) {}

  // Runs fn once, `seconds` of real time after the current frame's time.
  Id DelayedCall(float seconds, std::function<void()> fn, Object* owner = nullptr);
  // Runs fn once, `seconds` of game time after the current frame's time (follows the time scale).
  Id GameTimeCall(float seconds, std::function<void()> fn, Object* owner = nullptr);
  // Runs fn after firstDelay, then every interval, in game time.
  Id RepeatingCall(float firstDelay, float interval, std::function<void()> fn, Object* owner = nullptr);
  // Calls step once per frame until it returns true.
  Id StartRoutine(std::function<bool()> step, Object* owner = nullptr);
  void Cancel(Id id);
  void CancelOwnedBy(const Object* owner);
  std::size_t Count() const { return entries_.size() + incoming_.size(); }

  // Runs every call that is due; called by the Runtime once per frame, after Update.
  void RunDue();

 private:
  enum class Kind { Delayed, GameDelayed, Repeating, Routine };
  struct Entry {
    Id id = 0;
    Kind kind = Kind::Delayed;
    double due = 0.0;  // on the clock of its kind
    double interval = 0.0;
    std::function<void()> call;
    std::function<bool()> routine;
    OwnerLink owner;
    bool cancelled = false;
  };
  Id Push(Entry entry, Object* owner);
  bool Due(const Entry& e) const;

  std::vector<Entry> entries_;
  std::vector<Entry> incoming_;
  Id lastId_ = 0;
  const Time& clock_;
  const Registry* registry_;
  // What the last walk left: the earliest due time on each clock among the calls it kept, whether a
  // routine is among them (those run every frame), and the registry's release count then. A call
  // cancelled since (`changed_`) also asks for a walk, which drops it.
  double nextReal_ = 0.0, nextGame_ = 0.0;
  bool routines_ = false;
  bool changed_ = true;
  std::uint64_t releasesSeen_ = 0;
};

}  // namespace sr
