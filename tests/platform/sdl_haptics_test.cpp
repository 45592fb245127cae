// Rumble through SDL on a virtual game controller (SDL's own stand-in for a pad), and no controller.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/runtime.h"
#include "engine/haptics/haptics.h"
#include "platform/sdl_haptics.h"

namespace {

using namespace sr;

struct Motors {
  int calls = 0;
  Uint16 low = 0, high = 0;
};

int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* m = static_cast<Motors*>(userdata);
  ++m->calls;
  m->low = low;
  m->high = high;
  return 0;
}

int AttachPad(Motors& motors) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  desc.userdata = &motors;
  desc.Rumble = RecordRumble;
  return SDL_JoystickAttachVirtualEx(&desc);
}

TEST(SdlHapticsTest, NoControllerIsFine) {
  SdlHaptics device;
  ASSERT_TRUE(device.available());
  ASSERT_EQ(device.ConnectedControllers(), 0);
  device.Rumble(ProfileOf(HapticKind::Success), -1);
  EXPECT_EQ(device.lastRumbled(), 0);
}

TEST(SdlHapticsTest, APulseRumblesEveryControllerOrTheOneNamed) {
  Motors a, b;  // outlive the runtime, whose device still holds the pads
  Runtime rt;
  Haptics& haptics = rt.GetOrAddSystem<Haptics>();
  haptics.SetDevice(std::make_unique<SdlHaptics>());
  auto& device = static_cast<SdlHaptics&>(*haptics.device());
  ASSERT_TRUE(device.available());

  const int ia = AttachPad(a);
  const int ib = AttachPad(b);
  ASSERT_GE(ia, 0) << SDL_GetError();
  ASSERT_GE(ib, 0) << SDL_GetError();
  ASSERT_EQ(device.ConnectedControllers(), 2);

  haptics.Pulse(HapticKind::Success);  // -1: all of them
  EXPECT_EQ(device.lastRumbled(), 2);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  const HapticProfile p = ProfileOf(HapticKind::Success);
  EXPECT_EQ(a.low, static_cast<Uint16>(std::lround(p.lowFrequency * 65535.0f)));
  EXPECT_EQ(a.high, static_cast<Uint16>(std::lround(p.highFrequency * 65535.0f)));
  EXPECT_GT(haptics.shakeAmplitude(), 0.0f);

  // SDL only extends a rumble asked again with the same strengths, so the next pulses change kind
  // to show up as new calls on the pads.
  haptics.Pulse(HapticKind::Warning, 1);
  EXPECT_EQ(device.lastRumbled(), 1);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 2);

  SDL_JoystickDetachVirtual(ia);
  SDL_JoystickUpdate();
  haptics.Pulse(HapticKind::Failure);  // an unplugged pad is dropped, the other still rumbles
  EXPECT_EQ(device.lastRumbled(), 1);
  EXPECT_EQ(b.calls, 3);
  EXPECT_EQ(a.calls, 1);
  SDL_JoystickDetachVirtual(0);
}

}  // namespace
