// SdlEventPump on a hidden offscreen window: SDL events as they come from the device become the
// runtime's touches (bottom-left origin), axis, quit and pause exactly as the game expects.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "engine/core/app_events.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "platform/sdl_event_pump.h"
#include "platform/sdl_window.h"

namespace sr {
namespace {

// Pushes synthetic SDL events into the real queue, has the pump translate them, steps the runtime
// once, and then checks the resulting touches, axis, pause, reload and quit state. A hidden window
// supplies the size used for coordinates, so no input device is needed. The helpers only queue
// events; nothing reaches the input system until Frame runs, and everything queued before that
// call lands in the same frame.
class SdlEventPumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    window = std::make_unique<SdlWindow>(o);
    // Gathers whatever creating the window has raised, then discards it, so startup focus or
    // window events cannot leak into the first Frame. Flushing without pumping first could leave
    // some still undelivered.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    pump = std::make_unique<SdlEventPump>(*window, rt);
  }
  // SDL copies the event, so the caller may change and push it again. SDL_PushEvent returns 1 when
  // the event was queued, 0 when a filter dropped it and a negative value on error.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  void Key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    Push(e);
  }
  void Window(Uint8 ev) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    Push(e);
  }
  // Pumping comes before the step so that this frame's update sees the new input. The step runs
  // even when the pump asks to quit.
  bool Frame() {
    const bool running = pump->Pump();
    rt.Step(1.0f / 60.0f);
    return running;
  }
  Input& input() { return *rt.GetSystem<Input>(); }

  // Members are destroyed in reverse order, so the pump goes before the window and runtime it was
  // built on.
  Runtime rt{1};
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlEventPump> pump;
};

TEST_F(SdlEventPumpTest, LeftMouseDragIsTheFirstTouchWithTheOriginBottomLeft) {
  EXPECT_EQ(input().screenSize(), glm::ivec2(540, 960));
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
  ASSERT_TRUE(Frame());
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().GetTouch(0).fingerId, 0);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Began);
  // SDL counts y down from the top: 960 - 200 = 760. Moving the mouse up from 200 to 150 therefore
  // gives a delta of +50 below.
  EXPECT_EQ(input().GetTouch(0).position, glm::vec2(100.0f, 760.0f));
  Mouse(SDL_MOUSEMOTION, 130, 150);
  Frame();
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input().GetTouch(0).deltaPosition, glm::vec2(30.0f, 50.0f));
  Mouse(SDL_MOUSEBUTTONUP, 130, 150);
  Frame();
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch stays readable for one frame and is gone in the next.
  Frame();
  EXPECT_EQ(input().touchCount(), 0);
  // This motion carries the left-button mask too, so the mask alone must not start a touch; a
  // button press has to come first.
  Mouse(SDL_MOUSEMOTION, 10, 10);  // hovering is not a touch
  Frame();
  EXPECT_EQ(input().touchCount(), 0);
}

TEST_F(SdlEventPumpTest, RealTouchesAreFingersFromOneInDrawablePixels) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = 1234;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.25f;
  Push(e);
  Frame();
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().GetTouch(0).fingerId, 1);
  // Finger coordinates are fractions of the window: 0.25 * 540 = 135, and (1 - 0.25) * 960 = 720
  // after the flip. Id 0 stays with the mouse.
  EXPECT_EQ(input().GetTouch(0).position, glm::vec2(135.0f, 720.0f));
  e.type = SDL_FINGERUP;
  Push(e);
  Frame();
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlEventPumpTest, KeysDriveTheHorizontalAxis) {
  struct Case {
    std::vector<std::pair<SDL_Keycode, bool>> keys;
    float axis;
  };
  // Key state carries over from row to row, so their order matters: the fourth row releases D
  // while Left is still held from the third, giving -1.
  const std::vector<Case> cases = {
      {{{SDLK_a, true}}, -1.0f},
      {{{SDLK_a, false}, {SDLK_d, true}}, 1.0f},
      {{{SDLK_LEFT, true}}, 0.0f},  // both sides held cancel out
      {{{SDLK_d, false}}, -1.0f},
      {{{SDLK_LEFT, false}, {SDLK_RIGHT, true}}, 1.0f},
      {{{SDLK_RIGHT, false}}, 0.0f},
  };
  for (const Case& c : cases) {
    for (const auto& [k, down] : c.keys) Key(k, down);
    Frame();
    EXPECT_FLOAT_EQ(input().horizontalAxis(), c.axis);
  }
}

TEST_F(SdlEventPumpTest, F5AsksForOneReloadPerFrameAndHeldRepeatsAskNothing) {
  EXPECT_FALSE(pump->TakeReloadRequest());
  Key(SDLK_F5, true);
  Key(SDLK_F5, false);
  Key(SDLK_F5, true);  // pressed twice within one frame: one reload
  Frame();
  EXPECT_TRUE(pump->TakeReloadRequest());
  // Taking the request clears it, so a second call in the same frame finds nothing.
  EXPECT_FALSE(pump->TakeReloadRequest());
  SDL_Event held{};
  held.type = SDL_KEYDOWN;
  held.key.keysym.sym = SDLK_F5;
  held.key.repeat = 1;  // the key held down: the system's repeats
  Push(held);
  Key(SDLK_F5, false);
  Frame();
  EXPECT_FALSE(pump->TakeReloadRequest());
  EXPECT_FLOAT_EQ(input().horizontalAxis(), 0.0f) << "F5 steers nothing";
}

TEST_F(SdlEventPumpTest, FocusIsPauseAndResumeAndCancelsAHeldMouse) {
  std::vector<bool> pauses;
  rt.GetOrAddSystem<AppEvents>().onApplicationPause.AddUnowned([&](bool p) { pauses.push_back(p); });
  Mouse(SDL_MOUSEBUTTONDOWN, 50, 50);
  Frame();
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  // A repeated focus loss must not report a second pause; the list below holds a single true.
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Canceled);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frame();
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(SdlEventPumpTest, EscapeClosingAndQuitEndTheLoop) {
  for (int how = 0; how < 3; ++how) {
    // Each pass needs a new window and pump because the previous one ended its loop; the runtime
    // is shared by all three.
    SetUp();
    EXPECT_TRUE(Frame());
    if (how == 0) Key(SDLK_ESCAPE, true);
    if (how == 1) Window(SDL_WINDOWEVENT_CLOSE);
    if (how == 2) {
      SDL_Event e{};
      e.type = SDL_QUIT;
      Push(e);
    }
    EXPECT_FALSE(Frame()) << "case " << how;
    // The pump was built on the window, so it is released first.
    pump.reset();
    window.reset();
  }
}

}  // namespace
}  // namespace sr
