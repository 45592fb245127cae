// SdlHaptics: pulses as game-controller rumble through SDL. Controllers are opened as they appear
// and kept open (closing one would cut its rumble short); unplugged ones are dropped at the next
// pulse. Controller number -1 rumbles every connected controller, n the n-th one; having none, or
// an SDL without controller support, is fine: the pulse then only shakes the camera.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/haptics/haptic_device.h"

namespace sr {

class SdlHaptics : public HapticDevice {
 public:
  SdlHaptics();  // one error line if the controller subsystem cannot start
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void Rumble(const HapticProfile& profile, int controllerNumber) override;

  bool available() const { return initialised_; }
  int ConnectedControllers();   // opens new ones, drops unplugged ones
  int lastRumbled() const { return lastRumbled_; }  // controllers the last pulse reached

 private:
  struct ControllerCloser {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
  };
  using ControllerPtr = std::unique_ptr<SDL_GameController, ControllerCloser>;

  void Refresh();

  std::vector<ControllerPtr> controllers_;  // closed before the subsystem quits (destructor)
  bool initialised_ = false;
  int lastRumbled_ = 0;
};

}  // namespace sr
