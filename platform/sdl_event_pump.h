// SdlEventPump: turns SDL's events into the runtime's input and app events, between frames.
// Mapping: left mouse button down/drag/up is finger 0 (the mouse is the finger on desktop); real
// touches are fingers 1, 2, ... for as long as they are down; A/D and the left/right arrows drive
// the horizontal axis (both held cancel out); typed text, Backspace and Enter go to the focused
// input field; F5 asks for the level files to be reloaded (TakeReloadRequest); Esc, closing the window or SDL_QUIT ask to quit. Focus lost/gained (and the mobile
// background/foreground events) raise AppEvents::onApplicationPause(true/false); a mouse touch
// still held when focus goes is cancelled. Positions are drawable pixels, origin bottom-left, y up
// (SDL's window coordinates are top-left and may be smaller than the drawable on high-DPI screens).
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "engine/core/runtime.h"

union SDL_Event;

namespace sr {

class SdlWindow;
class Input;
class AppEvents;

class SdlEventPump {
 public:
  SdlEventPump(const SdlWindow& window, Runtime& runtime);

  // Drains SDL's queue. Returns false once the app should quit.
  bool Pump();
  void Handle(const SDL_Event& event);
  bool quitRequested() const { return quit_; }
  // True when F5 was pressed since the last call (the app reloads the levels between frames).
  bool TakeReloadRequest();

 private:
  glm::vec2 FromWindow(int x, int y) const;
  glm::vec2 FromTouch(float nx, float ny) const;
  int FingerFor(std::int64_t touch, std::int64_t finger, bool create);
  void ReleaseFinger(int id);
  void UpdateAxis();
  void UpdateScreenSize();

  const SdlWindow& window_;
  Input& input_;
  AppEvents& app_;
  bool quit_ = false;
  int reloadRequests_ = 0;
  bool mouseDown_ = false;
  bool left_ = false, right_ = false, leftArrow_ = false, rightArrow_ = false;
  struct Finger {
    std::int64_t touch, finger;
    int id;
  };
  std::vector<Finger> fingers_;
};

}  // namespace sr
