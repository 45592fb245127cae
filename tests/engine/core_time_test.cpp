// Clocks, fixed steps, delayed and repeating calls, routines, events, randomness and log capture.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/heap_counter.h"

namespace {

using namespace sr;

// Checks clocks, timers, events, random numbers and log capture by exact call counts and call
// order. The clock and timer tests push a Runtime forward in frames of 1/60 s, and counters
// changed by callbacks show what ran in which frame. Events need no Runtime: Raise calls its
// handlers before it returns, so the journal can be compared at once. FixedCounter reads deltaTime
// from inside FixedUpdate, where it must be the fixed step and not the frame's length.
struct FixedCounter : Component {
  int fixed = 0;
  float seenDelta = 0;
  void FixedUpdate() override {
    ++fixed;
    seenDelta = time().deltaTime;
  }
};

TEST(TimeTest, StepAdvancesClocksAndRunsFixedStepsOnGameTime) {
  Runtime rt;
  auto& c = rt.CreateGameObject("c").AddComponent<FixedCounter>();
  for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60);
  EXPECT_NEAR(rt.time().time, 1.0f, 1e-4f);
  EXPECT_NEAR(rt.time().unscaledTime, 1.0f, 1e-4f);
  EXPECT_EQ(c.fixed, 50);  // 1 s / 0.02 s
  EXPECT_FLOAT_EQ(c.seenDelta, 0.02f);
  EXPECT_FLOAT_EQ(rt.time().fixedDeltaTime, 0.02f);

  rt.time().timeScale = 0.5f;
  for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60);
  EXPECT_NEAR(rt.time().time, 1.5f, 1e-4f);
  EXPECT_NEAR(rt.time().unscaledTime, 2.0f, 1e-4f);
  EXPECT_NEAR(rt.time().deltaTime, 1.0f / 120, 1e-6f);
  EXPECT_NEAR(rt.time().unscaledDeltaTime, 1.0f / 60, 1e-6f);
  // At half speed 60 frames add 0.5 s of game time, which holds 25 more steps of 0.02 s: 50 + 25 =
  // 75.
  EXPECT_EQ(c.fixed, 75);
}

TEST(TimersTest, DelayedCallsUseTheRealClockRepeatingCallsGameTime) {
  Runtime rt;
  rt.time().timeScale = 0.0f;  // game time frozen
  int delayed = 0, repeating = 0;
  rt.timers().DelayedCall(0.5f, [&] { ++delayed; });
  rt.timers().RepeatingCall(0.0f, 0.1f, [&] { ++repeating; });
  // 29 frames make about 0.483 s, just short of the 0.5 s delay; the 30th reaches it.
  for (int i = 0; i < 29; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(delayed, 0);
  rt.Step(1.0f / 60);
  EXPECT_EQ(delayed, 1);
  EXPECT_EQ(repeating, 1);  // only the immediate first call: game time does not move
  rt.time().timeScale = 1.0f;
  for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(delayed, 1);
  // One second of game time at 0.1 s intervals adds ten calls to the immediate first one.
  EXPECT_EQ(repeating, 11);
}

TEST(TimersTest, CallsDieWithTheirOwner) {
  Runtime rt;
  auto& owner = rt.CreateGameObject("owner");
  int delayed = 0, repeating = 0, routine = 0;
  rt.timers().DelayedCall(0.1f, [&] { ++delayed; }, &owner);
  rt.timers().RepeatingCall(0.0f, 0.05f, [&] { ++repeating; }, &owner);
  // A routine ends when it returns true. This one would need over 1000 calls, so within the test
  // only its owner's death can stop it.
  rt.timers().StartRoutine([&] { return ++routine > 1000; }, &owner);
  rt.Step(1.0f / 60);
  rt.Destroy(&owner);
  rt.Step(1.0f / 60);
  // The baseline is read after the Step that handles the destruction, so calls made up to then do
  // not count against the test.
  const int r = repeating, ro = routine;
  for (int i = 0; i < 30; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(delayed, 0);
  EXPECT_EQ(repeating, r);
  EXPECT_EQ(routine, ro);
  // The entries themselves are gone, not just skipped.
  EXPECT_EQ(rt.timers().Count(), 0u);
}

TEST(TimersTest, RoutineRunsOncePerFrameUntilDone) {
  Runtime rt;
  int calls = 0;
  rt.timers().StartRoutine([&] { return ++calls == 3; });
  for (int i = 0; i < 10; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(calls, 3);
}

TEST(TimersTest, CallbackMayScheduleAndCancel) {
  Runtime rt;
  std::vector<int> order;
  // Declared ahead because the first callback captures it by reference, before the second call
  // exists and has an id.
  Timers::Id doomed = 0;
  rt.timers().DelayedCall(0.0f, [&] {
    order.push_back(1);
    rt.timers().Cancel(doomed);
    // Even with zero delay, a call scheduled from a callback waits for the next Step, which is why
    // 3 is absent after the first one.
    rt.timers().DelayedCall(0.0f, [&] { order.push_back(3); });
  });
  doomed = rt.timers().DelayedCall(0.0f, [&] { order.push_back(2); });
  rt.Step(1.0f / 60);
  EXPECT_EQ(order, (std::vector<int>{1}));
  rt.Step(1.0f / 60);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(EventTest, HandlersRunInOrderAndNestedRaisesCompleteInside) {
  Event<> outer;
  Event<int> inner;
  std::vector<std::string> log;
  inner.Raise(5);  // no handlers: nothing happens
  inner.AddUnowned([&](int v) { log.push_back("inner" + std::to_string(v)); });
  outer.AddUnowned([&] { log.push_back("a"); });
  outer.AddUnowned([&] {
    inner.Raise(1);
    log.push_back("b");
  });
  auto id = outer.AddUnowned([&] { log.push_back("c"); });
  outer.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "inner1", "b", "c"}));

  log.clear();
  // Removal goes by the id that AddUnowned returned.
  outer.Remove(id);
  outer.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "inner1", "b"}));
}

TEST(EventTest, HandlerAddedOrRemovedDuringARaise) {
  Event<> e;
  std::vector<int> log;
  Event<>::Id second = 0;
  e.AddUnowned([&] {
    log.push_back(1);
    e.Remove(second);
    e.AddUnowned([&] { log.push_back(9); });
  });
  second = e.AddUnowned([&] { log.push_back(2); });
  e.Raise();
  EXPECT_EQ(log, (std::vector<int>{1}));  // the removed one is skipped, the new one waits
}

TEST(EventTest, NestedRaiseOfTheSameEventAndRemovalsWhileRaising) {
  Event<int> e;
  std::vector<std::string> log;
  Event<int>::Id third = 0;
  e.AddUnowned([&](int depth) {
    log.push_back("a" + std::to_string(depth));
    // Only the outermost raise goes on. Without this the nested raise would recurse without end,
    // and Raise(2) would change the handler list again.
    if (depth > 0) return;
    e.Raise(1);  // runs every handler inside this one
    e.Remove(third);  // the outer raise has not reached it: it is skipped
    e.AddUnowned([&](int d) { log.push_back("late" + std::to_string(d)); });  // waits for the next raise
    // Three handlers, less the removed one, plus the added one: the count changes at once, though
    // the new handler has not run yet.
    EXPECT_EQ(e.Count(), 3u);
  });
  e.AddUnowned([&](int depth) { log.push_back("b" + std::to_string(depth)); });
  third = e.AddUnowned([&](int depth) { log.push_back("c" + std::to_string(depth)); });
  e.Raise(0);
  // The nested raise still reaches c, giving a1, b1, c1. Then c is removed, so the outer raise has
  // only b0 left.
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "b1", "c1", "b0"}));
  log.clear();
  e.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2", "late2"}));
}

TEST(EventTest, ClearWhileRaisingStopsTheRestAndKeepsWhatIsAddedAfter) {
  Event<> e;
  std::vector<int> log;
  e.AddUnowned([&] {
    log.push_back(1);
    // This also drops the handler that is running, which still uses its captures on the next line,
    // so its storage has to last until it returns.
    e.Clear();
    e.AddUnowned([&] { log.push_back(9); });
  });
  e.AddUnowned([&] { log.push_back(2); });
  e.Raise();
  EXPECT_EQ(log, (std::vector<int>{1}));
  EXPECT_EQ(e.Count(), 1u);
  e.Raise();
  EXPECT_EQ(log, (std::vector<int>{1, 9}));
}

#if defined(__SANITIZE_ADDRESS__)
TEST(EventTest, RaisesNestedOrNotAllocateNothing) {
  test::HeapCounter heap;
  ASSERT_TRUE(heap.installed());
  Event<int> e;
  int sum = 0;
  e.AddUnowned([&](int depth) {
    sum += depth;
    if (depth < 3) e.Raise(depth + 1);
  });
  e.AddUnowned([&](int depth) { sum += 10 * depth; });
  // Counting starts after the handlers are added, so only the raises themselves are measured.
  heap.Start();
  e.Raise(0);  // its very first raise, four deep
  e.Raise(0);
  EXPECT_EQ(heap.Stop(), 0u);
  // Depths 0 to 3 add 6 through the first handler and 60 through the second; two raises make 132.
  EXPECT_EQ(sum, 2 * (1 + 2 + 3 + 10 + 20 + 30));
}
#endif

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
  Random a(1234), b(1234), c(99);
  bool differs = false;
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int x = a.Range(-3, 4);
    EXPECT_EQ(x, b.Range(-3, 4));
    EXPECT_GE(x, -3);
    EXPECT_LT(x, 4);
    seen.insert(x);
    const float f = a.Range(2.0f, 3.0f);
    // Both generators must draw the same kinds of values in the same order, or their sequences
    // drift apart.
    EXPECT_EQ(f, b.Range(2.0f, 3.0f));
    EXPECT_GE(f, 2.0f);
    // The upper bound is allowed for floats, while the integer range excludes it.
    EXPECT_LE(f, 3.0f);
    differs |= c.Range(0, 1000) != x;
  }
  EXPECT_EQ(seen.size(), 7u);  // every value of [a, b) comes up
  EXPECT_TRUE(differs);
  // An empty range gives back its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(LogTest, CaptureSeesLinesWithLevels) {
  // Created before the first line is logged, so that it sees both.
  LogCapture capture;
  Log::Info("hello {}", 3);
  Log::Error("broken");
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "hello 3");
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[1].level, LogLevel::Error);
  EXPECT_EQ(capture.ErrorCount(), 1);
  EXPECT_TRUE(capture.Contains("broken"));
}

}  // namespace
