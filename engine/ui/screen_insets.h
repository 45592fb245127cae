// ScreenInsets: a strip of the screen taken by something drawn over the game (the ad banner at the
// bottom), reached with runtime.GetOrAddSystem<ScreenInsets>(). Screen-space canvases that respect
// insets lay their widgets out above the strip, so the strip never covers one of their buttons.
// Units: canvas units of a canvas at its reference resolution (1080x1920 unless it says otherwise).
#pragma once

#include "engine/core/runtime.h"

namespace sr {

class ScreenInsets : public RuntimeSystem {
 public:
  float bottom = 0.0f;
};

}  // namespace sr
