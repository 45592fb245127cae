// SdlHaptics: SDL_GameControllerRumble on the controllers a pulse names.
#include "platform/sdl_haptics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace sr {

namespace {

// Plays haptic pulses as rumble on the SDL controllers it holds open. Rumble and
// ConnectedControllers both call Refresh first, so the list is current before it is used, and both
// return early if the subsystem did not start. Motor clamps a strength to 0..1 and scales it to
// SDL's 16-bit range, so 0.5 becomes 32768.
Uint16 Motor(float strength) {
  return static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 65535.0f));
}

}  // namespace

SdlHaptics::SdlHaptics() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error("Haptics: game controllers cannot start ({}); pulses only shake the camera",
               std::string(SDL_GetError()));
    return;
  }
  initialised_ = true;
}

SdlHaptics::~SdlHaptics() {
  // Left to the member's own destructor, the controllers would close after the subsystem had quit.
  controllers_.clear();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::Refresh() {
  std::erase_if(controllers_, [](const ControllerPtr& c) { return !SDL_GameControllerGetAttached(c.get()); });
  const int joysticks = SDL_NumJoysticks();
  for (int i = 0; i < joysticks; ++i) {
    if (!SDL_IsGameController(i)) continue;
    // Compares instance ids because device indices shift as controllers come and go.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    const bool open = std::any_of(controllers_.begin(), controllers_.end(), [&](const ControllerPtr& c) {
      return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) == id;
    });
    if (open) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) controllers_.emplace_back(c);
  }
}

int SdlHaptics::ConnectedControllers() {
  if (!initialised_) return 0;
  Refresh();
  return static_cast<int>(controllers_.size());
}

void SdlHaptics::Rumble(const HapticProfile& profile, int controllerNumber) {
  lastRumbled_ = 0;
  if (!initialised_) return;
  Refresh();
  const Uint32 ms = static_cast<Uint32>(std::lround(profile.seconds * 1000.0f));
  for (int i = 0; i < static_cast<int>(controllers_.size()); ++i) {
    // The number is a position in the list, so dropping an earlier controller moves later ones
    // down by one.
    if (controllerNumber >= 0 && i != controllerNumber) continue;
    // A controller without motors answers -1; that is not worth a line.
    if (SDL_GameControllerRumble(controllers_[static_cast<std::size_t>(i)].get(), Motor(profile.lowFrequency),
                                 Motor(profile.highFrequency), ms) == 0)
      ++lastRumbled_;
  }
}

}  // namespace sr
