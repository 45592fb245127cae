// Tween: a handle to one running tween, with the fluent set-up calls (SetEase, SetLoops, SetUpdate,
// OnComplete) and its controls (Kill, Complete, Pause, Play).
// Guarantees: a handle is a generation-checked id into the Tweens system, never a pointer into it, so
// every call stays safe after the tween ended, was killed or lost its owner: it then does nothing
// and the queries read false/0. Copies of a handle address the same tween. Setters return the handle
// by value, so `Tween t = TweenPosition(...).SetEase(...)` keeps a handle rather than a reference.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/tween/ease.h"

namespace sr {

class Tweens;

enum class LoopType {
  Restart,      // every loop runs from the start value to the end value
  Yoyo,         // every other loop runs back from the end to the start
  Incremental,  // every loop goes on from where the last ended, by the same change
};

class Tween {
 public:
  Tween() = default;

  // Set-up. Ease, loops, clock and relative take effect from the next step; SetRelative only
  // before the tween's first step (that is when the start value is read).
  Tween SetEase(Ease ease) const;
  // loops: how many times the tween plays; -1 plays forever. 1 (the default) plays once.
  Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
  // true: the tween runs on the real clock and ignores Time::timeScale; false (default): game clock.
  Tween SetUpdate(bool realClock) const;
  // The end value given at creation becomes an offset from (for rotations: a turn after) the start.
  Tween SetRelative(bool relative = true) const;
  Tween OnComplete(std::function<void()> callback) const;

  // Stops the tween where it is; the completion callback does not run.
  void Kill() const;
  // Jumps to the end (of the last loop; of the current loop when endless) and runs the callback.
  void Complete() const;
  void Pause() const;
  void Play() const;

  bool IsActive() const;   // still running or paused, and its owner and target alive
  bool IsPlaying() const;  // active and not paused
  int CompletedLoops() const;
  float Elapsed() const;  // seconds into the current loop

  bool operator==(const Tween& other) const = default;

 private:
  friend class Tweens;
  Tween(Tweens* system, std::uint32_t index, std::uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}
  Tweens* system_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace sr
