// Timers: delayed calls, repeating calls and frame-stepped routines.
// Guarantees: delayed calls run on the real (unscaled) clock, game-time calls and repeating calls on
// game time; a call with an owner never runs after its owner is destroyed; calls due in the same
// frame run in the order they were scheduled; a call scheduled while others run waits for the next
// frame; a cancelled call never runs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"

namespace sr {

class Timers {
 public:
  using Id = std::uint64_t;

  // Runs fn once, `seconds` of real time from now.
  Id DelayedCall(float seconds, std::function<void()> fn, Object* owner = nullptr);
  // Runs fn once, `seconds` of game time from now (a lifetime that follows the time scale).
  Id GameTimeCall(float seconds, std::function<void()> fn, Object* owner = nullptr);
  // Runs fn after firstDelay, then every interval, in game time.
  Id RepeatingCall(float firstDelay, float interval, std::function<void()> fn, Object* owner = nullptr);
  // Calls step once per frame until it returns true.
  Id StartRoutine(std::function<bool()> step, Object* owner = nullptr);
  void Cancel(Id id);
  void CancelOwnedBy(const Object* owner);
  std::size_t Count() const { return entries_.size() + incoming_.size(); }

  // Advances every clock; called once per frame by the Runtime.
  void Update(float deltaTime, float unscaledDeltaTime);

 private:
  enum class Kind { Delayed, GameDelayed, Repeating, Routine };
  struct Entry {
    Id id;
    Kind kind;
    double remaining;
    double interval;
    std::function<void()> call;
    std::function<bool()> routine;
    bool hasOwner;
    Registry* ownerRegistry;
    std::uint32_t ownerIndex;
    std::uint32_t ownerGeneration;
    bool cancelled;
  };
  Id Push(Entry entry, Object* owner);
  bool OwnerAlive(const Entry& e) const;

  std::vector<Entry> entries_;
  std::vector<Entry> incoming_;
  Id lastId_ = 0;
};

}  // namespace sr
