// AppEvents: what the device says about the app itself, reached with
// runtime.GetOrAddSystem<AppEvents>(). onApplicationPause(true) when the app goes to the background
// (the window lost focus, the phone locked), (false) when it comes back. Raised by the platform
// between frames, and only on a change, so a repeated focus message is never a second pause.
#pragma once

#include "engine/core/event.h"
#include "engine/core/runtime.h"

namespace sr {

class AppEvents : public RuntimeSystem {
 public:
  Event<bool> onApplicationPause;

  bool paused() const { return paused_; }
  void SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    onApplicationPause.Raise(paused);
  }

 private:
  bool paused_ = false;
};

}  // namespace sr
