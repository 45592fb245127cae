// SdlEventPump. Mouse events that SDL synthesises from touches are ignored (the touch itself is
// fed), so one finger never arrives twice.
#include "platform/sdl_event_pump.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/app_events.h"
#include "engine/input/input.h"
#include "platform/sdl_window.h"

namespace sr {

// Turns SDL events into calls on the runtime's input and app-event systems. Pump drains the queue
// through Handle, which keeps what has to outlast a single event: held keys, the pressed mouse
// button and the fingers now down. Pointer positions pass through FromWindow or FromTouch on the
// way, so mouse and touch reach the input system in the same space. Quit and reload are only
// recorded here, and the caller collects them between frames. The constructor feeds the screen
// size once itself, so the input system has it before any resize event arrives.
SdlEventPump::SdlEventPump(const SdlWindow& window, Runtime& runtime)
    : window_(window), input_(runtime.GetOrAddSystem<Input>()), app_(runtime.GetOrAddSystem<AppEvents>()) {
  UpdateScreenSize();
}

void SdlEventPump::UpdateScreenSize() {
  const glm::ivec2 d = window_.drawableSize();
  input_.SetScreenSize(d.x, d.y);
}

// Scales by drawable over window size, then flips y. With a 540 x 960 window and a 1080 x 1920
// drawable, (100, 200) becomes (200, 1520). The lower bound of 1 keeps a zero window size from
// dividing by zero.
glm::vec2 SdlEventPump::FromWindow(int x, int y) const {
  const glm::vec2 win = glm::max(glm::vec2(window_.windowSize()), glm::vec2(1.0f));
  const glm::vec2 draw = glm::vec2(window_.drawableSize());
  const glm::vec2 s = draw / win;
  return {static_cast<float>(x) * s.x, draw.y - static_cast<float>(y) * s.y};
}

// SDL gives finger positions as fractions of the window, so the drawable size alone is enough: ny
// 0.25 on a height of 1920 gives y 1440.
glm::vec2 SdlEventPump::FromTouch(float nx, float ny) const {
  const glm::vec2 draw = glm::vec2(window_.drawableSize());
  return {nx * draw.x, (1.0f - ny) * draw.y};
}

// Matches on device and finger together, since two touch devices may use the same finger id. Only
// a finger going down passes create; a move or release of an unknown finger gets -1 and is
// dropped.
int SdlEventPump::FingerFor(std::int64_t touch, std::int64_t finger, bool create) {
  for (const Finger& f : fingers_)
    if (f.touch == touch && f.finger == finger) return f.id;
  if (!create) return -1;
  // Takes the lowest free id, starting at 1 because 0 is the mouse. With 1 and 3 held, the next
  // finger becomes 2.
  int id = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; })) ++id;
  fingers_.push_back({touch, finger, id});
  return id;
}

void SdlEventPump::ReleaseFinger(int id) {
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; }),
                 fingers_.end());
}

// Each key has its own flag, so letting go of A while the left arrow is still held keeps the axis
// at -1.
void SdlEventPump::UpdateAxis() {
  const float l = (left_ || leftArrow_) ? 1.0f : 0.0f;
  const float r = (right_ || rightArrow_) ? 1.0f : 0.0f;
  input_.FeedAxis(r - l);
}

bool SdlEventPump::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  return !quit_;
}

void SdlEventPump::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      app_.SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      app_.SetPaused(false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Clearing the flag here also makes the later button release a no-op, so a cancelled
          // touch is not ended a second time.
          if (mouseDown_) {
            input_.FeedTouchCancel(0);
            mouseDown_ = false;
          }
          app_.SetPaused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: app_.SetPaused(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateScreenSize(); break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      input_.FeedTouchDown(0, FromWindow(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      input_.FeedTouchMove(0, FromWindow(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      input_.FeedTouchUp(0, FromWindow(e.button.x, e.button.y));
      break;
    case SDL_FINGERDOWN: {
      const int id = FingerFor(e.tfinger.touchId, e.tfinger.fingerId, true);
      input_.FeedTouchDown(id, FromTouch(e.tfinger.x, e.tfinger.y));
      break;
    }
    case SDL_FINGERMOTION: {
      const int id = FingerFor(e.tfinger.touchId, e.tfinger.fingerId, false);
      if (id >= 0) input_.FeedTouchMove(id, FromTouch(e.tfinger.x, e.tfinger.y));
      break;
    }
    case SDL_FINGERUP: {
      const int id = FingerFor(e.tfinger.touchId, e.tfinger.fingerId, false);
      if (id < 0) break;
      // The touch ends before its id is released, because a later finger may be given the same id.
      input_.FeedTouchUp(id, FromTouch(e.tfinger.x, e.tfinger.y));
      ReleaseFinger(id);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
          if (down) quit_ = true;
          break;
        case SDLK_F5:
          // Key repeats are skipped, so holding F5 down asks for one reload.
          if (down && e.key.repeat == 0) ++reloadRequests_;
          break;
        case SDLK_a: left_ = down; UpdateAxis(); break;
        case SDLK_d: right_ = down; UpdateAxis(); break;
        case SDLK_LEFT: leftArrow_ = down; UpdateAxis(); break;
        case SDLK_RIGHT: rightArrow_ = down; UpdateAxis(); break;
        case SDLK_BACKSPACE:
          if (down) input_.FeedBackspace();
          break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          if (down) input_.FeedSubmit();
          break;
        default: break;
      }
      break;
    }
    case SDL_TEXTINPUT:
      input_.FeedText(e.text.text);
      break;
    default:
      break;
  }
}

bool SdlEventPump::TakeReloadRequest() {
  // Presses that came in the same frame are one reload.
  const bool asked = reloadRequests_ > 0;
  reloadRequests_ = 0;
  return asked;
}

}  // namespace sr
