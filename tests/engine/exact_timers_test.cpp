// Delayed, game-time and repeating calls end after their full delay, counted from the time of the
// frame they were scheduled in, at any frame rate, whether scheduled from Update or between frames,
// and still so after forty hours of play, when a float clock could no longer add a 1/60 s frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"

namespace {

using namespace sr;

enum class From { Update, BetweenFrames };

struct TimerCase {
  const char* name;
  float frame;  // seconds per frame
  float delay;
  From from;
  int framesToDue;  // frames after the scheduling frame in which the call runs
  double startClock = 0.0;  // where the runtime's clocks stand before the first frame
};

constexpr double kFortyHours = 40.0 * 3600.0;

// A runtime whose clocks read `seconds` already, as after a session that long with no scene switch.
void StartClocksAt(Runtime& rt, double seconds) {
  rt.time().time = seconds;
  rt.time().unscaledTime = seconds;
  rt.time().timeSinceLevelLoad = seconds;
}

// Schedules both kinds of one-shot once, from its Update of frame `atFrame`.
struct Scheduler : Component {
  int atFrame = 0;
  float delay = 0;
  std::vector<std::uint64_t>* fired = nullptr;
  void Update() override {
    if (static_cast<int>(time().frameCount) != atFrame) return;
    Schedule(runtime(), delay, *fired);
  }
  static void Schedule(Runtime& rt, float delay, std::vector<std::uint64_t>& fired) {
    rt.timers().DelayedCall(delay, [&rt, &fired] { fired.push_back(rt.time().frameCount); });
    rt.timers().GameTimeCall(delay, [&rt, &fired] { fired.push_back(rt.time().frameCount); });
  }
};

class ExactTimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(ExactTimerTest, OneShotsRunInTheFirstFrameThatReachesTheirDelay) {
  const TimerCase c = GetParam();
  Runtime rt;
  StartClocksAt(rt, c.startClock);
  std::vector<std::uint64_t> fired;
  for (int i = 0; i < 5; ++i) rt.Step(c.frame);  // the clocks are well away from zero
  std::uint64_t scheduledIn = 0;
  if (c.from == From::Update) {
    auto& s = rt.CreateGameObject("scheduler").AddComponent<Scheduler>();
    s.atFrame = 6;
    s.delay = c.delay;
    s.fired = &fired;
    scheduledIn = 6;
  } else {
    Scheduler::Schedule(rt, c.delay, fired);
    scheduledIn = 5;  // counts from the last frame's time
  }
  for (int i = 0; i < 100; ++i) rt.Step(c.frame);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0], scheduledIn + static_cast<std::uint64_t>(c.framesToDue)) << "real-clock call";
  EXPECT_EQ(fired[1], scheduledIn + static_cast<std::uint64_t>(c.framesToDue)) << "game-clock call";
}

// framesToDue = ceil(delay / frame): never a frame early, never a frame late. 0.32 s at 60 fps is
// 19.2 frames, so the call runs in the 20th; 0.3 s at 10 fps comes due exactly at the 3rd frame's end
// (in float the frames add up a hair short of the delay) and runs in that frame.
INSTANTIATE_TEST_SUITE_P(
    Rates, ExactTimerTest,
    ::testing::Values(TimerCase{"bullet60_update", 1.0f / 60, 0.32f, From::Update, 20},
                      TimerCase{"bullet60_between", 1.0f / 60, 0.32f, From::BetweenFrames, 20},
                      TimerCase{"bullet30_update", 1.0f / 30, 0.32f, From::Update, 10},
                      TimerCase{"bullet30_between", 1.0f / 30, 0.32f, From::BetweenFrames, 10},
                      TimerCase{"knock60_update", 1.0f / 60, 0.3f, From::Update, 18},
                      TimerCase{"knock30_between", 1.0f / 30, 0.3f, From::BetweenFrames, 9},
                      TimerCase{"frameEnd10_update", 0.1f, 0.3f, From::Update, 3},
                      TimerCase{"frameEnd10_between", 0.1f, 0.3f, From::BetweenFrames, 3},
                      TimerCase{"zero60_update", 1.0f / 60, 0.0f, From::Update, 0}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

// The same moments forty hours into a session (a float clock there moves in steps of 1/64 s).
INSTANTIATE_TEST_SUITE_P(
    FortyHours, ExactTimerTest,
    ::testing::Values(TimerCase{"bullet60_update", 1.0f / 60, 0.32f, From::Update, 20, kFortyHours},
                      TimerCase{"bullet60_between", 1.0f / 60, 0.32f, From::BetweenFrames, 20, kFortyHours},
                      TimerCase{"half60_update", 1.0f / 60, 0.5f, From::Update, 30, kFortyHours},
                      TimerCase{"half30_between", 1.0f / 30, 0.5f, From::BetweenFrames, 15, kFortyHours},
                      TimerCase{"frameEnd10_update", 0.1f, 0.3f, From::Update, 3, kFortyHours}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST(LongSessionTest, FortyHoursInEveryClockAdvancesByTheFrameStepAndARepeatKeepsItsBeat) {
  Runtime rt;
  StartClocksAt(rt, kFortyHours);
  rt.Step(1.0f / 60);
  std::vector<std::uint64_t> beats;
  rt.timers().RepeatingCall(0.5f, 0.5f, [&] { beats.push_back(rt.time().frameCount); });
  const std::uint64_t startFrame = rt.time().frameCount;
  const double step = static_cast<double>(1.0f / 60);
  // Ten minutes of play, frame by frame.
  for (int i = 1; i <= 60 * 600; ++i) {
    const Time before = rt.time();
    rt.Step(1.0f / 60);
    const Time& now = rt.time();
    ASSERT_NEAR(now.time - before.time, step, 1e-9) << "frame " << i;
    ASSERT_NEAR(now.unscaledTime - before.unscaledTime, step, 1e-9) << "frame " << i;
    ASSERT_NEAR(now.timeSinceLevelLoad - before.timeSinceLevelLoad, step, 1e-9) << "frame " << i;
  }
  EXPECT_NEAR(rt.time().time - kFortyHours, step * (60 * 600 + 1), 1e-6);
  // Every half second on the dot: the 30th frame after scheduling, then every 30 frames.
  ASSERT_EQ(beats.size(), 1200u);
  for (std::size_t k = 0; k < beats.size(); ++k)
    ASSERT_EQ(beats[k], startFrame + 30 * (k + 1)) << "beat " << k;
}

TEST(ExactTimerTest, GameTimeCallCountsTheFramesGameTimeAtHalfSpeed) {
  Runtime rt;
  rt.time().timeScale = 0.5f;
  std::uint64_t firedIn = 0;
  rt.Step(1.0f / 60);
  rt.timers().GameTimeCall(0.1f, [&] { firedIn = rt.time().frameCount; });  // 0.2 real seconds
  for (int i = 0; i < 30; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(firedIn, 1u + 12u);
}

TEST(ExactTimerTest, RepeatingCallPaysEveryIntervalAFrameLongerThanSeveralOfThemOwes) {
  Runtime rt;
  std::vector<std::uint64_t> calls;
  rt.Step(1.0f / 60);
  rt.timers().RepeatingCall(0.1f, 0.1f, [&] { calls.push_back(rt.time().frameCount); });
  rt.Step(0.55f);  // due at 0.1, 0.2, 0.3, 0.4, 0.5 after frame 1: five calls now
  EXPECT_EQ(calls, (std::vector<std::uint64_t>(5, 2u)));
  rt.Step(0.04f);  // 0.59: the sixth is not due yet
  EXPECT_EQ(calls.size(), 5u);
  rt.Step(0.01f);  // 0.6: due exactly at this frame's end
  EXPECT_EQ(calls.size(), 6u);
  rt.Step(0.2f);  // 0.8: two more, and the schedule never slips
  EXPECT_EQ(calls.size(), 8u);
  rt.Step(0.09f);
  EXPECT_EQ(calls.size(), 8u);
}

TEST(ExactTimerTest, CancellingARepeatingCallInsideALongFrameStopsTheRest) {
  Runtime rt;
  auto& owner = rt.CreateGameObject("owner");
  int calls = 0;
  rt.timers().RepeatingCall(0.1f, 0.1f, [&] {
    if (++calls == 2) rt.timers().CancelOwnedBy(&owner);
  }, &owner);
  rt.Step(1.0f);
  EXPECT_EQ(calls, 2);
}

}  // namespace
