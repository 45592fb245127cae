// Runtime systems: one may be added from inside another's phase (a button click that plays the
// first sound adds the audio system during the input phase) without upsetting the frame.
#include <gtest/gtest.h>

#include "engine/core/runtime.h"

namespace {

using namespace sr;

template <int N>
struct Late : RuntimeSystem {
  int frames = 0;
  void BeginFrame(Runtime&) override { ++frames; }
};

// Adds a handful of systems during its first BeginFrame, so the list grows (and moves) mid-phase.
struct Adder : RuntimeSystem {
  void BeginFrame(Runtime& rt) override {
    if (done_) return;
    done_ = true;
    rt.GetOrAddSystem<Late<0>>();
    rt.GetOrAddSystem<Late<1>>();
    rt.GetOrAddSystem<Late<2>>();
    rt.GetOrAddSystem<Late<3>>();
    rt.GetOrAddSystem<Late<4>>();
    rt.GetOrAddSystem<Late<5>>();
    rt.GetOrAddSystem<Late<6>>();
    rt.GetOrAddSystem<Late<7>>();
  }
  bool done_ = false;
};

TEST(RuntimeSystemsTest, ASystemAddedDuringBeginFrameJoinsTheFrameSafely) {
  Runtime rt(1);
  rt.GetOrAddSystem<Adder>();
  rt.Step(1.0f / 60.0f);
  rt.Step(1.0f / 60.0f);
  EXPECT_GE(rt.GetOrAddSystem<Late<0>>().frames, 1);
  EXPECT_EQ(rt.GetOrAddSystem<Late<7>>().frames, 2) << "added during the phase, it still runs in it";
}

}  // namespace
