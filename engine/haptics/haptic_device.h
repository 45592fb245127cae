// HapticDevice: whatever can buzz for a pulse (game-controller rumble on desktop, the vibrator on a
// phone). The platform supplies one; without it pulses still shake the camera.
#pragma once

#include "engine/haptics/haptic_kind.h"

namespace sr {

class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  // controllerNumber -1 means every connected controller; having none is not an error.
  virtual void Rumble(const HapticProfile& profile, int controllerNumber) = 0;
};

}  // namespace sr
