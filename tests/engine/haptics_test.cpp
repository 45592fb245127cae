// Haptic pulses: counted, the latest kept, forwarded to the device, and a small camera shake that
// dies away.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/haptics/haptics.h"

namespace {

using namespace sr;

// Each test gives a fresh Runtime its own Haptics system, sends pulses into it, and reads back the
// pulse log, the per-kind counts, the device calls or the camera shake after stepping frames.
// RecordingDevice takes the hardware's place and appends every Rumble to a vector that the test
// owns, so that vector must be alive whenever a pulse is sent.
struct RecordingDevice : HapticDevice {
  struct Call {
    HapticProfile profile;
    int controller;
  };
  std::vector<Call>* calls;
  explicit RecordingDevice(std::vector<Call>* c) : calls(c) {}
  void Rumble(const HapticProfile& profile, int controllerNumber) override {
    calls->push_back({profile, controllerNumber});
  }
};

TEST(HapticsTest, PulsesAreRecordedAndReachTheDevice) {
  Runtime rt;
  Haptics& h = rt.GetOrAddSystem<Haptics>();
  std::vector<RecordingDevice::Call> calls;
  // Haptics takes ownership of the device, so the test keeps only the vector to see what arrived.
  h.SetDevice(std::make_unique<RecordingDevice>(&calls));

  h.Pulse(HapticKind::Success);
  h.Pulse(HapticKind::Success, 2);
  h.Pulse(HapticKind::None);  // recorded, but nothing to feel

  ASSERT_EQ(h.pulses().size(), 3u);
  EXPECT_EQ(h.pulses()[0].kind, HapticKind::Success);
  EXPECT_EQ(h.pulses()[0].controllerNumber, -1);
  EXPECT_EQ(h.pulses()[1].controllerNumber, 2);
  EXPECT_EQ(h.CountPulses(HapticKind::Success), 2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].controller, -1);
  EXPECT_EQ(calls[1].controller, 2);
  EXPECT_GT(calls[0].profile.highFrequency, 0.0f);
  EXPECT_GT(calls[0].profile.seconds, 0.0f);
  EXPECT_LT(calls[0].profile.seconds, 0.5f);
}

// A session of any length: every pulse is counted, only the latest are kept, in order.
TEST(HapticsTest, ManyPulsesAreAllCountedAndOnlyTheLatestKept) {
  Runtime rt;
  Haptics& h = rt.GetOrAddSystem<Haptics>();
  // A multiple of 50 is even, so the alternating kinds split exactly in half. The loop index
  // doubles as the controller number, which gives each pulse a serial number.
  const int many = static_cast<int>(Haptics::kKeptPulses) * 50;
  for (int i = 0; i < many; ++i) h.Pulse(i % 2 == 0 ? HapticKind::Success : HapticKind::Warning, i);
  EXPECT_EQ(h.CountPulses(HapticKind::Success), many / 2);
  EXPECT_EQ(h.CountPulses(HapticKind::Warning), many / 2);
  EXPECT_EQ(h.CountPulses(HapticKind::Failure), 0);
  ASSERT_EQ(h.pulses().size(), Haptics::kKeptPulses);
  // If 10 were kept, many would be 500 and the log would hold pulses 490 to 499.
  EXPECT_EQ(h.pulses().front().controllerNumber, many - static_cast<int>(Haptics::kKeptPulses));
  EXPECT_EQ(h.pulses().back().controllerNumber, many - 1);
  EXPECT_EQ(h.pulses().back().kind, HapticKind::Warning);
  h.ClearPulses();
  EXPECT_TRUE(h.pulses().empty());
  EXPECT_EQ(h.CountPulses(HapticKind::Success), 0);
}

TEST(HapticsTest, ShakeIsSmallDecaysOnTheRealClockAndEndsAtZero) {
  Runtime rt;
  Haptics& h = rt.GetOrAddSystem<Haptics>();
  EXPECT_EQ(h.shakeAmplitude(), 0.0f);
  rt.time().timeScale = 0.0f;  // a paused game still settles its camera
  h.Pulse(HapticKind::Success);  // no device: fine
  const float start = h.shakeAmplitude();
  EXPECT_GT(start, 0.0f);
  EXPECT_LE(start, 0.1f);

  float last = start;
  bool moved = false;
  for (int i = 0; i < 30; ++i) {
    rt.Step(1.0f / 60.0f);
    const float a = h.shakeAmplitude();
    // Equality is allowed because the amplitude stays at zero once the shake has ended.
    EXPECT_LE(a, last);
    const glm::vec2 o = h.ShakeOffset();
    EXPECT_LE(std::fabs(o.x), a + 1e-6f);
    EXPECT_LE(std::fabs(o.y), a + 1e-6f);
    // Without this, an offset stuck at zero would pass both bounds above.
    moved = moved || glm::length(o) > 0.0f;
    last = a;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(h.shakeAmplitude(), 0.0f);  // 0.5 s later: long over
  EXPECT_EQ(h.ShakeOffset(), glm::vec2(0.0f));
}

TEST(HapticsTest, AWeakPulseDoesNotCutAStrongShakeShort) {
  Runtime rt;
  Haptics& h = rt.GetOrAddSystem<Haptics>();
  h.Pulse(HapticKind::HeavyImpact);
  // Lets the shake decay a little, so the final check can tell a restart from an unchanged
  // amplitude.
  rt.Step(1.0f / 60.0f);
  const float heavy = h.shakeAmplitude();
  h.Pulse(HapticKind::Selection);
  EXPECT_EQ(h.shakeAmplitude(), heavy);
  h.Pulse(HapticKind::HeavyImpact);  // a new strong pulse starts the shake afresh
  EXPECT_GT(h.shakeAmplitude(), heavy);
}

TEST(HapticsTest, ShakeIsTheSameOnEveryRun) {
  auto run = [] {
    Runtime rt;
    Haptics& h = rt.GetOrAddSystem<Haptics>();
    std::vector<glm::vec2> offsets;
    for (int i = 0; i < 20; ++i) {
      // Pulses land at frames 0, 7 and 14.
      if (i % 7 == 0) h.Pulse(HapticKind::Success);
      rt.Step(1.0f / 60.0f);
      offsets.push_back(h.ShakeOffset());
    }
    return offsets;
  };
  // The offsets must match exactly, so anything that varies between runs, such as an unseeded
  // random source, would fail here.
  EXPECT_EQ(run(), run());
}

}  // namespace
