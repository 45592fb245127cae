// Tweens on a real runtime stepped at 60 Hz: curves, zero durations, callbacks that start tweens and
// destroy objects, kill and complete, loops, clocks, owners, rotations, materials and handles.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tweens.h"
#include "engine/ui/slider.h"
#include "engine/heap_counter.h"

namespace {

using namespace sr;

// Exercises the tween system through its free functions, its Tweens methods and the Tween handles
// they return, on a Runtime stepped in fixed sixtieths of a second. A test starts tweens, lets
// TweenFrames advance them, and compares the written value, the handle's state and the number of
// callbacks with figures worked out by hand. Destroys are deferred within a frame, so tests that
// destroy something step before they look at the outcome. Linear easing is chosen where a frame
// count should read directly as a fraction. The last tests count heap allocations once the storage
// has warmed up.
constexpr float kTweenStep = 1.0f / 60.0f;

// Sixty calls to Step make one second of real time, and the frame counts in the tests are worked
// out from that.
void TweenFrames(Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.Step(kTweenStep);
}

// A positive angle turns +z towards +x, so Yaw(90) faces +x. The checks on facing directions below
// depend on this sense.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// ---------------------------------------------------------------- curves

struct EaseCase {
  Ease ease;
  float atQuarter;  // eased fraction at t = 0.25
  float atHalf;     // eased fraction at t = 0.5
};

class TweenEaseTest : public ::testing::TestWithParam<EaseCase> {};

// The move is 10 units over 60 frames, so frames 15 and 30 show the curve at a quarter and a half;
// InQuad, for one, must stand at 0.625 and then 2.5. The completion must come on frame 60 exactly,
// not on 59, which also means the rounding of sixty added steps may not delay it.
TEST_P(TweenEaseTest, ValuesAtQuarterHalfAndEnd) {
  const EaseCase c = GetParam();
  Runtime rt;
  GameObject& go = rt.CreateGameObject("mover");
  bool done = false;
  Tween t = TweenPosition(go.transform(), {10, 0, 0}, 1.0f).SetEase(c.ease).OnComplete([&] { done = true; });
  TweenFrames(rt, 15);
  // The table holds fractions rounded to six places and these are scaled by 10, hence a tolerance
  // a little wider than in other tests.
  EXPECT_NEAR(go.transform().position().x, 10.0f * c.atQuarter, 2e-3f);
  TweenFrames(rt, 15);
  EXPECT_NEAR(go.transform().position().x, 10.0f * c.atHalf, 2e-3f);
  EXPECT_TRUE(t.IsActive());
  TweenFrames(rt, 29);
  EXPECT_FALSE(done);
  TweenFrames(rt, 1);
  EXPECT_TRUE(done);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(go.transform().position(), glm::vec3(10, 0, 0));  // lands exactly
}

// Reference values from the textbook easing equations (back: s = 1.70158; elastic: period 0.3,
// 0.45 for in/out).
INSTANTIATE_TEST_SUITE_P(Curves, TweenEaseTest,
                         ::testing::Values(EaseCase{Ease::Linear, 0.25f, 0.5f},
                                           EaseCase{Ease::InQuad, 0.0625f, 0.25f},
                                           EaseCase{Ease::OutQuad, 0.4375f, 0.75f},
                                           EaseCase{Ease::InOutQuad, 0.125f, 0.5f},
                                           EaseCase{Ease::InCubic, 0.015625f, 0.125f},
                                           EaseCase{Ease::OutCubic, 0.578125f, 0.875f},
                                           EaseCase{Ease::InOutCubic, 0.0625f, 0.5f},
                                           EaseCase{Ease::InSine, 0.076120f, 0.292893f},
                                           EaseCase{Ease::OutSine, 0.382683f, 0.707107f},
                                           EaseCase{Ease::InOutSine, 0.146447f, 0.5f},
                                           EaseCase{Ease::InBack, -0.064137f, -0.087698f},
                                           EaseCase{Ease::OutBack, 0.817410f, 1.087697f},
                                           EaseCase{Ease::InOutBack, -0.099682f, 0.5f},
                                           EaseCase{Ease::InElastic, -0.005524f, -0.015625f},
                                           EaseCase{Ease::OutElastic, 0.911612f, 1.015625f},
                                           EaseCase{Ease::InOutElastic, 0.011969f, 0.5f},
                                           EaseCase{Ease::InBounce, 0.027344f, 0.234375f},
                                           EaseCase{Ease::OutBounce, 0.472656f, 0.765625f},
                                           EaseCase{Ease::InOutBounce, 0.117188f, 0.5f}));

// No ease is set. At half time the quadratic gives 1 - 0.5 * 0.5 = 0.75, and 0.75 of 4 is 3; a
// linear default would give 2.
TEST(TweenTest, DefaultCurveIsOutQuadratic) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("mover");
  TweenLocalPosition(go.transform(), {0, 4, 0}, 1.0f);
  TweenFrames(rt, 30);
  EXPECT_NEAR(go.transform().localPosition.y, 3.0f, 1e-3f);
}

// ---------------------------------------------------------------- zero durations and callbacks

struct StartsTweenInUpdate : Component {
  int completions = 0;
  bool started = false;
  // Runs each frame but starts a single tween, so the completion count can only be one. The
  // callback captures this, so the component has to live until the tween ends, which here is the
  // same step.
  void Update() override {
    if (started) return;
    started = true;
    TweenScale(transform(), 3.0f, 0.0f).OnComplete([this] { ++completions; });
  }
};

TEST(TweenTest, ZeroDurationCompletesInTheSameStepEvenWhenChained) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  auto& starter = go.AddComponent<StartsTweenInUpdate>();
  std::vector<int> order;
  // A chain of zero-length tweens started from completions: all of it lands in one step.
  TweenLocalPosition(go.transform(), {1, 0, 0}, 0.0f).OnComplete([&] {
    // Each completion records its number before it starts the next tween, so the vector shows the
    // order in which the callbacks ran.
    order.push_back(1);
    TweenLocalPosition(go.transform(), {2, 0, 0}, 0.0f).OnComplete([&] {
      order.push_back(2);
      TweenLocalPosition(go.transform(), {3, 0, 0}, 0.0f).OnComplete([&] { order.push_back(3); });
    });
  });
  // A single step has to finish the starter's tween and all three links. The tween phase must
  // therefore also pick up tweens added while it is running, without losing its place when the
  // list grows.
  rt.Step(kTweenStep);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(go.transform().localPosition, glm::vec3(3, 0, 0));
  EXPECT_EQ(starter.completions, 1);  // started in Update, done in the same step's tween phase
  EXPECT_EQ(go.transform().localScale, glm::vec3(3.0f));
  EXPECT_EQ(rt.GetOrAddSystem<Tweens>().ActiveCount(), 0u);
}

TEST(TweenTest, TweenStartedByACompletionBeginsFromWhereTheFirstEnded) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  Tween second;
  TweenLocalPosition(go.transform(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    // Starts inside the callback on frame 30, when x has already been set to its end. The second
    // leg reads that as its start, so x stays at 1 while y climbs.
    second = TweenLocalPosition(go.transform(), {1, 2, 0}, 0.5f).SetEase(Ease::Linear);
  });
  TweenFrames(rt, 30);
  // Still exactly the end of the first leg: the new tween may not move the object in the step that
  // created it.
  EXPECT_EQ(go.transform().localPosition, glm::vec3(1, 0, 0));
  EXPECT_TRUE(second.IsActive());
  TweenFrames(rt, 15);  // the second leg has had 15 frames, not 16: no frame is counted twice
  EXPECT_NEAR(go.transform().localPosition.y, 1.0f, 1e-3f);
  TweenFrames(rt, 15);
  EXPECT_EQ(go.transform().localPosition, glm::vec3(1, 2, 0));
}

TEST(TweenTest, CallbacksMayDestroyObjectsWhoseTweensThenEndSilently) {
  Runtime rt;
  GameObject& a = rt.CreateGameObject("a");
  GameObject& b = rt.CreateGameObject("b");
  GameObject& c = rt.CreateGameObject("c");
  int bDone = 0, cDone = 0, aDone = 0;
  TweenPosition(a.transform(), {1, 0, 0}, 0.25f).OnComplete([&] {
    // Runs on frame 15, while the system is still working through its tweens. The destroys and the
    // new tween must not upset that pass.
    ++aDone;
    rt.Destroy(&b);  // b's tween is still running
    rt.Destroy(&a);  // and the object whose tween just finished
    TweenScale(c.transform(), 2.0f, 0.25f).SetEase(Ease::Linear).OnComplete([&] { ++cDone; });
  });
  TweenPosition(b.transform(), {0, 5, 0}, 1.0f).OnComplete([&] { ++bDone; });
  TweenFrames(rt, 15);
  EXPECT_EQ(aDone, 1);
  // The destroys have taken effect by the end of the same step, so neither name can be found any
  // more.
  EXPECT_EQ(rt.Find("a"), nullptr);
  EXPECT_EQ(rt.Find("b"), nullptr);
  // Longer than the 45 frames b had left and the 15 that c needs. A tween of b that lived on would
  // have called back by now.
  TweenFrames(rt, 60);
  EXPECT_EQ(bDone, 0);
  EXPECT_EQ(cDone, 1);
  EXPECT_EQ(c.transform().localScale, glm::vec3(2.0f));
  EXPECT_EQ(rt.GetOrAddSystem<Tweens>().ActiveCount(), 0u);
}

// ---------------------------------------------------------------- kill, complete, handles

TEST(TweenTest, KillStopsWhereItIsCompleteJumpsToTheEndAndCallsBack) {
  Runtime rt;
  GameObject& k = rt.CreateGameObject("killed");
  GameObject& c = rt.CreateGameObject("completed");
  int kDone = 0, cDone = 0;
  Tween killed = TweenLocalPosition(k.transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++kDone; });
  Tween completed =
      TweenLocalPosition(c.transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++cDone; });
  TweenFrames(rt, 30);
  // Kill and Complete act at once: the next checks run without a step in between. The killed one
  // keeps its halfway value of 5 and stays silent, while the other jumps to 10 and calls back
  // exactly once.
  killed.Kill();
  completed.Complete();
  EXPECT_NEAR(k.transform().localPosition.x, 5.0f, 1e-3f);
  EXPECT_EQ(c.transform().localPosition.x, 10.0f);
  EXPECT_EQ(cDone, 1);
  EXPECT_FALSE(killed.IsActive());
  EXPECT_FALSE(completed.IsActive());
  // More than the 30 frames that were left, so a tween that was still running would have moved its
  // object and called back.
  TweenFrames(rt, 60);
  EXPECT_NEAR(k.transform().localPosition.x, 5.0f, 1e-3f);
  EXPECT_EQ(kDone, 0);
  EXPECT_EQ(cDone, 1);
  completed.Complete();  // a second time does nothing
  EXPECT_EQ(cDone, 1);
}

// Slots are recycled, so a handle has to tell its own tween from the one that later takes the
// slot. Without that, code holding an old handle could kill or change a motion it never started.
TEST(TweenTest, StaleHandlesNeverReachTheTweenThatReusesTheirSlot) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  Tween old = TweenLocalPosition(go.transform(), {1, 0, 0}, 0.1f);
  TweenFrames(rt, 10);
  EXPECT_FALSE(old.IsActive());
  auto& tweens = rt.GetOrAddSystem<Tweens>();
  // Taken after the first tween has ended. An unchanged count further down shows that the new
  // tween took a slot already there, which is the condition the rest of the test needs.
  const std::size_t slots = tweens.SlotCount();
  int newDone = 0;
  Tween fresh = TweenLocalPosition(go.transform(), {0, 1, 0}, 0.5f).SetEase(Ease::Linear);
  EXPECT_EQ(tweens.SlotCount(), slots);  // the finished tween's slot was reused
  old.Kill();
  old.Pause();
  // Had any of these got through, the new tween would loop for ever, bend its curve or fail in the
  // callback. The setters can still be chained on a stale handle.
  old.SetLoops(-1).SetEase(Ease::InBack).OnComplete([] { FAIL() << "stale handle reached a new tween"; });
  fresh.OnComplete([&] { ++newDone; });
  TweenFrames(rt, 30);
  EXPECT_EQ(newDone, 1);
  EXPECT_EQ(go.transform().localPosition, glm::vec3(0, 1, 0));
  // A handle that never had a tween accepts the controls and does nothing.
  Tween empty;
  empty.Kill();
  empty.Complete();
  EXPECT_FALSE(empty.IsPlaying());
}

TEST(TweenTest, PauseHoldsTheValueAndPlayResumes) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  Tween t = TweenLocalPosition(go.transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  TweenFrames(rt, 15);
  t.Pause();
  // Paused is not ended: the tween stays active and keeps its slot, but it is not playing.
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  // The 60 paused frames add nothing to the progress. The value stays at 2.5, and 15 more frames
  // after Play bring it to 5.
  TweenFrames(rt, 60);
  EXPECT_NEAR(go.transform().localPosition.x, 2.5f, 1e-3f);
  t.Play();
  TweenFrames(rt, 15);
  EXPECT_NEAR(go.transform().localPosition.x, 5.0f, 1e-3f);
  Tween other = TweenScale(go.transform(), 2.0f, 1.0f);
  // Reaches tweens of different kinds, and both handles must go inactive straight away.
  rt.GetOrAddSystem<Tweens>().KillAll();
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(other.IsActive());
}

// A paused tween does not advance, so its dead object has to be noticed in some other way than by
// running it. Otherwise each hidden object destroyed with a paused motion would keep a slot for
// ever.
TEST(TweenTest, PausedTweensOfDestroyedObjectsEndAndGiveTheirSlotsBack) {
  Runtime rt;
  auto& tweens = rt.GetOrAddSystem<Tweens>();
  std::vector<Tween> paused;
  for (int i = 0; i < 50; ++i) {
    GameObject& go = rt.CreateGameObject("hidden");
    paused.push_back(TweenScale(go.transform(), 2.0f, 1.0f).SetLoops(-1, LoopType::Yoyo));
    paused.back().Pause();
    // The destroy is deferred, so the handles are still held when the loop ends and are checked
    // after the next step.
    rt.Destroy(&go);
  }
  GameObject& keeper = rt.CreateGameObject("keeper");
  Tween kept = TweenPosition(keeper.transform(), {1, 0, 0}, 1.0f);
  // The only paused tween whose object lives on. It must come through the removal of the fifty
  // around it.
  kept.Pause();
  rt.Step(kTweenStep);  // the destroys land at the end of this frame
  for (const Tween& t : paused) EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 1u);
  TweenFrames(rt, 2);
  const std::size_t slots = tweens.SlotCount();
  // As many new tweens as were lost. If the slots of the destroyed ones had not come back, the
  // count would have to grow.
  for (int i = 0; i < 50; ++i) TweenScale(keeper.transform(), 1.5f, 1.0f).Kill();
  EXPECT_EQ(tweens.SlotCount(), slots);  // the paused ones' slots were free again
  EXPECT_TRUE(kept.IsActive());
  EXPECT_FALSE(kept.IsPlaying());
  // It was paused before its first step, so all 60 frames of its second are still to come.
  kept.Play();
  TweenFrames(rt, 60);
  EXPECT_EQ(keeper.transform().position(), glm::vec3(1, 0, 0));
}

TEST(TweenTest, ControlsStillReachTheirTweenWhileOthersEndAroundIt) {
  // Ended tweens leave the list a batch at a time: a survivor's pause and kill must still find it.
  Runtime rt;
  auto& tweens = rt.GetOrAddSystem<Tweens>();
  GameObject& go = rt.CreateGameObject("go");
  std::vector<Tween> survivors;
  // Every fourth tween is a long one, which makes ten survivors scattered among thirty short ones.
  // The short ones last from 0.05 to 0.35 s, at most 21 frames, and so end in several batches with
  // survivors between them.
  for (int i = 0; i < 40; ++i) {
    if (i % 4 == 3)
      survivors.push_back(TweenLocalPosition(go.transform(), {1, 0, 0}, 10.0f).SetEase(Ease::Linear));
    else
      TweenScale(go.transform(), 2.0f, 0.05f * static_cast<float>(1 + i % 7));
  }
  TweenFrames(rt, 30);  // every short one has ended by now
  EXPECT_EQ(tweens.ActiveCount(), survivors.size());
  // All the survivors write the same position, so if one pause went astray the object would still
  // be moving and the comparison below would fail.
  for (const Tween& t : survivors) t.Pause();
  const glm::vec3 held = go.transform().localPosition;
  TweenFrames(rt, 30);
  EXPECT_EQ(go.transform().localPosition, held);
  for (const Tween& t : survivors) EXPECT_TRUE(t.IsActive() && !t.IsPlaying());
  // One resumed tween is enough to move the object again, which shows that Play reached a living
  // tween after the list had been rearranged.
  survivors[0].Play();
  TweenFrames(rt, 1);
  EXPECT_NE(go.transform().localPosition, held);
  for (const Tween& t : survivors) t.Kill();
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// The system knows a tween by the object it belongs to. A transform, a renderer and a whole game
// object are therefore different keys, and the last one covers the other two.
TEST(TweenTest, KillTweensOfEndsOnlyThatObjectsTweens) {
  Runtime rt;
  GameObject& target = rt.CreateGameObject("target");
  GameObject& other = rt.CreateGameObject("other");
  auto& renderer = target.AddComponent<MeshRenderer>();
  int callbacks = 0;
  TweenPosition(target.transform(), {5, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; });
  TweenScale(target.transform(), 2.0f, 1.0f).OnComplete([&] { ++callbacks; });
  TweenTiling(renderer, {3, 3}, 1.0f).OnComplete([&] { ++callbacks; });
  Tween survivor = TweenPosition(other.transform(), {0, 5, 0}, 1.0f);
  TweenFrames(rt, 10);

  // By transform: only the two transform tweens; the material tween belongs to the renderer.
  EXPECT_EQ(KillTweensOf(target.transform()), 2);
  // Left are the tiling tween of the renderer and the tween on the other object.
  EXPECT_EQ(rt.GetOrAddSystem<Tweens>().ActiveCount(), 2u);
  TweenLocalPosition(target.transform(), {9, 9, 9}, 1.0f).OnComplete([&] { ++callbacks; });
  // By object: its transform's and its components' tweens, here completed with their callbacks.
  EXPECT_EQ(KillTweensOf(target, /*complete=*/true), 2);
  // Both calls come from the completing kill. The two tweens killed by transform before it stayed
  // silent, or the count would be 4.
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(target.transform().localPosition, glm::vec3(9, 9, 9));
  EXPECT_EQ(renderer.sharedMaterial()->tiling, glm::vec2(3, 3));
  EXPECT_TRUE(survivor.IsActive());
  // Together with the first 10 frames this is more than the second the survivor needs, so it must
  // have arrived undisturbed.
  TweenFrames(rt, 60);
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(other.transform().position(), glm::vec3(0, 5, 0));
  // Nothing is left on the object, so the count is zero and the call is harmless.
  EXPECT_EQ(KillTweensOf(target), 0);
}

// ---------------------------------------------------------------- loops

struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  int frames;        // frames stepped before the check
  float expected;    // x of a linear tween 0 -> to over 1 s
  // The end of one pass. For Incremental it is also the distance added by each further loop.
  float to;
  bool activeAfter;  // still running at that moment
};

class TweenLoopTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(TweenLoopTest, ValueAfterFrames) {
  const LoopCase c = GetParam();
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  int done = 0;
  Tween t = TweenLocalPosition(go.transform(), {c.to, 0, 0}, 1.0f)
                .SetEase(Ease::Linear)
                .SetLoops(c.loops, c.type)
                .OnComplete([&] { ++done; });
  TweenFrames(rt, c.frames);
  EXPECT_NEAR(go.transform().localPosition.x, c.expected, 1e-3f);
  EXPECT_EQ(t.IsActive(), c.activeAfter);
  // OnComplete belongs to the tween as a whole: it fires once after the last loop and not at the
  // end of each one.
  EXPECT_EQ(done, c.activeAfter ? 0 : 1);
}

// A loop is 60 frames. Restart at 135 is 2.25 loops, a quarter of 10; Yoyo at 75 has come a
// quarter of the way back, 7.5. Incremental adds up: 1.5 loops of -1 make -1.5, and three end at
// -3. After 630 frames the endless ones are in loop index 10, halfway, and since that is even the
// Yoyo is on its way out again and also reads 5.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(LoopCase{"RestartSecondLoopMid", LoopType::Restart, 3, 90, 5.0f, 10.0f, true},
                      LoopCase{"RestartThirdLoopQuarter", LoopType::Restart, 3, 135, 2.5f, 10.0f, true},
                      LoopCase{"RestartNotDoneBeforeLastFrame", LoopType::Restart, 3, 179, 10.0f * 59 / 60, 10.0f,
                               true},
                      LoopCase{"RestartEnds", LoopType::Restart, 3, 180, 10.0f, 10.0f, false},
                      LoopCase{"YoyoComesBack", LoopType::Yoyo, 2, 75, 7.5f, 10.0f, true},
                      LoopCase{"YoyoEvenEndsAtStart", LoopType::Yoyo, 2, 120, 0.0f, 10.0f, false},
                      LoopCase{"YoyoOddEndsAtEnd", LoopType::Yoyo, 3, 180, 10.0f, 10.0f, false},
                      LoopCase{"IncrementalFirstLoop", LoopType::Incremental, 3, 60, -1.0f, -1.0f, true},
                      LoopCase{"IncrementalSecondLoopMid", LoopType::Incremental, 3, 90, -1.5f, -1.0f, true},
                      LoopCase{"IncrementalThirdLoopStart", LoopType::Incremental, 3, 120, -2.0f, -1.0f, true},
                      LoopCase{"IncrementalEnds", LoopType::Incremental, 3, 180, -3.0f, -1.0f, false},
                      LoopCase{"EndlessRestart", LoopType::Restart, -1, 630, 5.0f, 10.0f, true},
                      LoopCase{"EndlessYoyo", LoopType::Yoyo, -1, 630, 5.0f, 10.0f, true},
                      LoopCase{"EndlessIncremental", LoopType::Incremental, -1, 630, -10.5f, -1.0f, true}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST(TweenTest, IncrementalRotationKeepsTurningTheSameWay) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  // Each loop adds another quarter turn to the pose the last one ended in, where a restart would
  // snap back to 0.
  TweenLocalRotation(go.transform(), Yaw(90), 1.0f).SetEase(Ease::Linear).SetLoops(4, LoopType::Incremental);
  TweenFrames(rt, 150);  // 2.5 loops: 225 degrees
  // Looking at the direction rather than the angle avoids the jump at 180 degrees: at 225 both x
  // and z are about -0.707.
  const glm::vec3 f = go.transform().localRotation * glm::vec3(0, 0, 1);
  EXPECT_NEAR(f.x, std::sin(glm::radians(225.0f)), 1e-3f);
  EXPECT_NEAR(f.z, std::cos(glm::radians(225.0f)), 1e-3f);
  TweenFrames(rt, 90);  // four quarter turns: back to the start
  // Four quarters make a whole turn, which may give the quaternion with its sign reversed. The
  // absolute value accepts either.
  EXPECT_NEAR(std::abs(glm::dot(go.transform().localRotation, glm::quat(1, 0, 0, 0))), 1.0f, 1e-4f);
}

// A slow frame may be longer than a loop. The time left over has to be carried through as many
// loops as it covers, or the motion would fall behind: 0.35 s over loops of 0.1 s is three whole
// ones and a half.
TEST(TweenTest, LongFrameCrossingSeveralLoopsPaysThemAll) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  Tween t = TweenLocalPosition(go.transform(), {1, 0, 0}, 0.1f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
  rt.Step(0.35f);  // 3.5 loops in one frame
  EXPECT_EQ(t.CompletedLoops(), 3);
  EXPECT_NEAR(go.transform().localPosition.x, 3.5f, 1e-3f);
}

// ---------------------------------------------------------------- clocks

struct ClockCase {
  // Set on the runtime before any tween starts. At 0 the game clock stands still.
  float timeScale;
  float gameX;  // after 1 s of real time
  float realX;
};

class TweenClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TweenClockTest, RealClockIgnoresTimeScaleGameClockFollowsIt) {
  const ClockCase c = GetParam();
  Runtime rt;
  rt.time().timeScale = c.timeScale;
  GameObject& game = rt.CreateGameObject("game");
  GameObject& real = rt.CreateGameObject("real");
  TweenLocalPosition(game.transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  // SetUpdate(true) puts this tween on the real clock; the one above keeps the default game clock.
  Tween r = TweenLocalPosition(real.transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  TweenFrames(rt, 60);
  EXPECT_NEAR(game.transform().localPosition.x, c.gameX, 1e-3f);
  EXPECT_NEAR(real.transform().localPosition.x, c.realX, 1e-3f);
  // Finished for each time scale, even 0, as a menu shown over a paused game would need.
  EXPECT_FALSE(r.IsActive());
}

// The steps add up to one real second in each row. At scale 0.5 the game clock has made half a
// second, so its object stands at 5 while the other has reached 10.
INSTANTIATE_TEST_SUITE_P(Clocks, TweenClockTest,
                         ::testing::Values(ClockCase{1.0f, 10.0f, 10.0f}, ClockCase{0.5f, 5.0f, 10.0f},
                                           ClockCase{0.0f, 0.0f, 10.0f}));

// ---------------------------------------------------------------- owners

struct Holder : Component {};

TEST(TweenTest, DestroyedOwnerEndsTheTweenSilently) {
  Runtime rt;
  GameObject& holder = rt.CreateGameObject("holder");
  auto& owner = holder.AddComponent<Holder>();
  float value = 0.0f;
  int calls = 0, done = 0;
  // A float tween knows only two functions and has no object of its own to follow. The owner is
  // what ties its life to the scene, and here the owner is a component.
  Tween t = TweenFloat(
                owner, [&] { return value; },
                [&](float v) {
                  value = v;
                  ++calls;
                },
                1.0f, 1.0f)
                .OnComplete([&] { ++done; });
  GameObject& mover = rt.CreateGameObject("mover");
  // The test keeps its own hold on the material, so it can be read after its owner is gone.
  auto mat = MakeMaterial(glm::vec4(1));
  TweenOffset(mover, mat, {1, 0}, 1.0f).OnComplete([&] { ++done; });
  TweenFrames(rt, 20);
  EXPECT_GT(value, 0.0f);
  rt.Destroy(&holder);
  rt.Destroy(&mover);
  rt.Step(kTweenStep);  // the destroys land at the end of this frame
  EXPECT_FALSE(t.IsActive());
  // Recorded after the step that carries out the destroys, since the setter may still be called
  // earlier in that frame.
  const int callsAtDestroy = calls;
  const float held = value;
  const glm::vec2 offset = mat->offset;  // the material outlives its owner here
  EXPECT_GT(offset.x, 0.0f);
  // More than both tweens had left. A survivor would have changed its value and called back by the
  // end.
  TweenFrames(rt, 90);
  EXPECT_EQ(calls, callsAtDestroy);
  EXPECT_EQ(value, held);
  EXPECT_EQ(mat->offset, offset);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(rt.GetOrAddSystem<Tweens>().ActiveCount(), 0u);
}

TEST(TweenTest, DestroyedTargetWithoutOwnerAlsoEnds) {
  Runtime rt;
  auto& tweens = rt.GetOrAddSystem<Tweens>();
  GameObject& go = rt.CreateGameObject("go");
  int done = 0;
  // The null owner leaves the target as the only thing whose end can stop this tween. It must be
  // noticed, because a further write would go to a transform that no longer exists.
  Tween t = tweens.LocalPosition(go.transform(), {1, 0, 0}, 1.0f, nullptr).OnComplete([&] { ++done; });
  TweenFrames(rt, 5);
  rt.Destroy(&go);
  TweenFrames(rt, 90);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(done, 0);
}

// Whoever owns a transform tween, it ends silently with its target; an owner on the target's own
// object (the usual case) also ends it by going alone.
struct TargetLifeCase {
  const char* name;
  // Names whom the tweens are given as their owner, in relation to the object they move.
  enum Owner { None, OtherObject, OtherComponent, TargetObject, TargetComponent } owner;
  bool destroyTarget;  // else only the owner, a component, is destroyed
};

class TweenTargetLifeTest : public ::testing::TestWithParam<TargetLifeCase> {};

TEST_P(TweenTargetLifeTest, EndsSilentlyWithItsTargetOrOwner) {
  const TargetLifeCase c = GetParam();
  Runtime rt;
  auto& tweens = rt.GetOrAddSystem<Tweens>();
  GameObject& target = rt.CreateGameObject("target");
  GameObject& other = rt.CreateGameObject("other");
  Object* owner = nullptr;
  // Filled only in the two component cases. A row that destroys the owner alone must use one of
  // them, or there would be nothing to destroy.
  Component* ownerComponent = nullptr;
  switch (c.owner) {
    case TargetLifeCase::None: break;
    case TargetLifeCase::OtherObject: owner = &other; break;
    case TargetLifeCase::OtherComponent: owner = ownerComponent = &other.AddComponent<Holder>(); break;
    case TargetLifeCase::TargetObject: owner = &target; break;
    case TargetLifeCase::TargetComponent: owner = ownerComponent = &target.AddComponent<Holder>(); break;
  }
  int done = 0;
  // Three kinds of motion on one transform, so that the rule is checked for position, spin and
  // scale alike. All of them share the owner and the callback counter.
  Tween move = tweens.LocalPosition(target.transform(), {5, 0, 0}, 1.0f, owner).OnComplete([&] { ++done; });
  Tween spin = tweens.LocalSpin(target.transform(), Yaw(0), {0, 1, 0}, 360.0f, 1.0f, owner).OnComplete([&] { ++done; });
  Tween scale = tweens.Scale(target.transform(), {2, 2, 2}, 1.0f, owner).OnComplete([&] { ++done; });
  TweenFrames(rt, 10);
  ASSERT_TRUE(move.IsActive() && spin.IsActive() && scale.IsActive());
  if (c.destroyTarget)
    rt.Destroy(&target);
  else
    rt.Destroy(ownerComponent);
  rt.Step(kTweenStep);  // the destroy lands at the end of this frame
  // The target may only be read while it exists. In the other rows the zero vector just fills the
  // variable and is not compared.
  const glm::vec3 held = c.destroyTarget ? glm::vec3(0.0f) : target.transform().localPosition;
  TweenFrames(rt, 90);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(spin.IsActive());
  EXPECT_FALSE(scale.IsActive());
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  // With only the owner gone the target lives on, and it must stay where the tweens left it.
  if (!c.destroyTarget) {
    EXPECT_EQ(target.transform().localPosition, held);
  }
}

// The first five rows destroy the target under each kind of owner in turn. The last two destroy
// only the owning component, once on the target itself and once on another object.
INSTANTIATE_TEST_SUITE_P(
    Owners, TweenTargetLifeTest,
    ::testing::Values(TargetLifeCase{"NoOwnerTargetGoes", TargetLifeCase::None, true},
                      TargetLifeCase{"OtherObjectOwnsTargetGoes", TargetLifeCase::OtherObject, true},
                      TargetLifeCase{"OtherComponentOwnsTargetGoes", TargetLifeCase::OtherComponent, true},
                      TargetLifeCase{"TargetObjectOwnsTargetGoes", TargetLifeCase::TargetObject, true},
                      TargetLifeCase{"TargetComponentOwnsTargetGoes", TargetLifeCase::TargetComponent, true},
                      TargetLifeCase{"TargetComponentOwnsItGoesAlone", TargetLifeCase::TargetComponent, false},
                      TargetLifeCase{"OtherComponentOwnsItGoesAlone", TargetLifeCase::OtherComponent, false}),
    [](const ::testing::TestParamInfo<TargetLifeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- targets

TEST(TweenTest, RotationTakesTheShortestWay) {
  // From 170 to -170 is 20 degrees through 180 but 340 through 0. Blending the quaternions without
  // choosing the nearer sign could go the long way, and the midpoint tells the two apart.
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  go.transform().SetLocalRotation(Yaw(170));
  TweenLocalRotation(go.transform(), Yaw(-170), 1.0f).SetEase(Ease::Linear);
  TweenFrames(rt, 30);
  // Through 180 (facing -z), not back through 0 (facing +z).
  const glm::vec3 f = go.transform().localRotation * glm::vec3(0, 0, 1);
  EXPECT_NEAR(f.z, -1.0f, 1e-3f);
  TweenFrames(rt, 30);
  EXPECT_NEAR(std::abs(glm::dot(go.transform().localRotation, Yaw(-170))), 1.0f, 1e-5f);
}

TEST(TweenTest, LocalSpinTurnsFromItsRestAboutItsAxisAllTheWayRound) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("coin");
  const glm::quat rest = Yaw(30);
  const glm::vec3 axis(1, 0, 0);
  // The turn is counted from the given rest, not from wherever the transform stands.
  Tween t = rt.GetOrAddSystem<Tweens>()
                .LocalSpin(go.transform(), rest, axis, 360.0f, 1.0f, &go)
                .SetEase(Ease::Linear)
                .SetLoops(-1);
  // Gives 1 when the pose is the rest turned by that many degrees about its own x axis, whichever
  // sign the quaternion has.
  auto turnedBy = [&](float degrees) {
    return std::abs(glm::dot(go.transform().localRotation, rest * glm::angleAxis(glm::radians(degrees), axis)));
  };
  TweenFrames(rt, 15);
  EXPECT_NEAR(turnedBy(90.0f), 1.0f, 1e-5f);
  TweenFrames(rt, 30);
  EXPECT_NEAR(turnedBy(270.0f), 1.0f, 1e-5f);  // past the half turn, the same way round
  // With the 45 frames before it this makes 246 frames, or 4.1 turns: four loops completed and a
  // tenth of 360, 36 degrees, into the fifth.
  TweenFrames(rt, 15 + 60 * 3 + 6);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_EQ(t.CompletedLoops(), 4);
  EXPECT_NEAR(turnedBy(36.0f), 1.0f, 1e-5f);
  EXPECT_EQ(KillTweensOf(go.transform()), 1);  // keyed by its transform
  EXPECT_FALSE(t.IsActive());
}

TEST(TweenTest, SpinsInStepShareTheirAngleButEachKeepsItsOwnPose) {
  // Spins started together turn by the same angle each frame; each pose is still exactly glm's
  // rest * angleAxis of its own rest and axis, and a spin out of step gets its own angle.
  Runtime rt;
  auto& tweens = rt.GetOrAddSystem<Tweens>();
  struct Spin {
    GameObject* go;
    glm::quat rest;
    glm::vec3 axis;
    float duration;
  };
  std::vector<Spin> spins;
  // Made unit length because angleAxis expects a unit axis.
  const glm::vec3 tilted = glm::normalize(glm::vec3(1, 2, -0.5f));
  for (int i = 0; i < 4; ++i) {
    GameObject& go = rt.CreateGameObject("coin" + std::to_string(i));
    // Spins 0 and 2 share axis and duration and differ only in rest, 0 and 40 degrees. Spin 1
    // keeps their pace on the tilted axis, and spin 3 uses that axis at its own pace, so a shared
    // angle handed to the wrong spin would show.
    const Spin s{&go, Yaw(20.0f * static_cast<float>(i)), i % 2 ? tilted : glm::vec3(0, 1, 0), i == 3 ? 0.7f : 1.6f};
    tweens.LocalSpin(go.transform(), s.rest, s.axis, 360.0f, s.duration, &go).SetEase(Ease::Linear).SetLoops(-1);
    spins.push_back(s);
  }
  // The 200 frames carry the slow spins past two loop ends, one every 96 frames, and the fast one
  // past four, one every 42. The angle is thus also checked where it wraps.
  for (int frame = 1; frame <= 200; ++frame) {
    rt.Step(kTweenStep);
    for (const Spin& s : spins) {
      // The angle the tween is at, as it works it out: a double clock, the eased fraction of 360.
      const double elapsed = std::fmod(frame * static_cast<double>(kTweenStep), static_cast<double>(s.duration));
      const float degrees = 360.0f * static_cast<float>(elapsed / s.duration);
      const glm::quat expected = s.rest * glm::angleAxis(glm::radians(degrees), s.axis);
      const glm::quat& got = s.go->transform().localRotation;
      // Stops at the first bad frame, since later ones would most likely repeat the same failure.
      ASSERT_NEAR(std::abs(glm::dot(got, expected)), 1.0f, 1e-5f) << s.go->name << " frame " << frame;
    }
    // The two in step on the same axis differ only by their rest: one frame's turn is shared.
    const glm::quat a = glm::inverse(spins[0].rest) * spins[0].go->transform().localRotation;
    // Taking the rest off from the left leaves the bare turn, and the two turns can then be
    // compared directly. The tolerance is tighter than the one above.
    const glm::quat b = glm::inverse(spins[2].rest) * spins[2].go->transform().localRotation;
    ASSERT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-6f) << "frame " << frame;
  }
}

// The goals are world values, while the transform stores local ones, so they have to be converted
// through the parent. The child starts at world (6, 0, 0), because its local +z is turned to +x
// and added to the parent's 5.
TEST(TweenTest, WorldTargetsUnderATransformedParent) {
  Runtime rt;
  GameObject& parent = rt.CreateGameObject("parent");
  parent.transform().SetLocalPosition({5, 0, 0});
  parent.transform().SetLocalRotation(Yaw(90));
  GameObject& child = rt.CreateGameObject("child", &parent.transform());
  child.transform().SetLocalPosition({0, 0, 1});
  TweenPosition(child.transform(), {0, 0, 0}, 0.5f);
  const glm::quat goal = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
  TweenRotation(child.transform(), goal, 0.5f);
  TweenFrames(rt, 30);
  const glm::vec3 p = child.transform().position();
  // Both goals must hold together: the position and rotation tweens work on the same child without
  // disturbing each other.
  EXPECT_NEAR(glm::length(p), 0.0f, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(child.transform().rotation(), goal)), 1.0f, 1e-5f);
  EXPECT_NEAR(child.transform().localPosition.z, -5.0f, 1e-4f);  // the parent turns local +z to world +x
}

TEST(TweenTest, ScaleUniformAndPerAxis) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  // One axis starts at zero, so the blend has to work on the values themselves; a growth by
  // factors could never leave zero. Halfway to 4 gives 2.
  go.transform().SetLocalScale({1, 1, 0});
  TweenScale(go.transform(), glm::vec3(1, 1, 4), 1.0f).SetEase(Ease::Linear);
  TweenFrames(rt, 30);
  EXPECT_NEAR(go.transform().localScale.z, 2.0f, 1e-3f);
  // Compared exactly: an axis whose start and end are equal may not drift.
  EXPECT_EQ(go.transform().localScale.x, 1.0f);
  // Lets the first scale tween end, so that it does not write over the uniform one started next.
  TweenFrames(rt, 30);
  TweenScale(go.transform(), 0.5f, 0.0f);
  rt.Step(kTweenStep);
  EXPECT_EQ(go.transform().localScale, glm::vec3(0.5f));
}

TEST(TweenTest, MaterialTilingOnTheRenderersOwnCopyAndOffsetOnAGivenMaterial) {
  Runtime rt;
  GameObject& tower = rt.CreateGameObject("tower");
  auto shared = MakeMaterial(glm::vec4(1), "wood");
  auto& renderer = tower.AddComponent<MeshRenderer>();
  // Two renderers use the same material, so changing it directly would alter both.
  renderer.SetSharedMaterial(shared);
  GameObject& other = rt.CreateGameObject("other");
  other.AddComponent<MeshRenderer>().SetSharedMaterial(shared);

  TweenTiling(renderer, {1, 5}, 1.0f).SetEase(Ease::Linear);
  GameObject& road = rt.CreateGameObject("road");
  auto roadMat = MakeMaterial(glm::vec4(1), "stripes");
  TweenOffset(road, roadMat, {0, -2}, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
  TweenFrames(rt, 30);
  // The tween gave this renderer a copy of its own before writing the tiling. The road material
  // below is handed over directly, and that very material is changed.
  EXPECT_TRUE(renderer.hasOwnMaterial());
  EXPECT_NEAR(renderer.sharedMaterial()->tiling.y, 3.0f, 1e-3f);
  EXPECT_EQ(shared->tiling, glm::vec2(1, 1));  // the other renderer's material is untouched
  EXPECT_NEAR(roadMat->offset.y, -1.0f, 1e-3f);
  TweenFrames(rt, 60);
  // By frame 90 the one-second tiling tween is over and stands exactly on its goal, while the road
  // is in its second loop: 1.5 loops of -2 make -3.
  EXPECT_EQ(renderer.sharedMaterial()->tiling, glm::vec2(1, 5));
  EXPECT_NEAR(roadMat->offset.y, -3.0f, 1e-3f);  // keeps scrolling the same way
}

TEST(TweenTest, FloatThroughSetterAndSliderValue) {
  Runtime rt;
  GameObject& bar = rt.CreateGameObject("bar");
  auto& slider = bar.AddComponent<Slider>();
  std::vector<float> seen;
  // The listener writes into a local vector, so the vector has to outlive the tween that drives
  // the slider.
  slider.onValueChanged.AddUnowned([&](float v) { seen.push_back(v); });
  bool done = false;
  TweenSliderValue(slider, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  TweenFrames(rt, 30);
  EXPECT_NEAR(slider.value(), 0.5f, 1e-3f);
  // One change is reported for each frame, so the tween goes through the slider's normal setter
  // and its listeners hear of every value.
  EXPECT_EQ(seen.size(), 30u);
  TweenFrames(rt, 30);
  EXPECT_TRUE(done);
  EXPECT_EQ(slider.value(), 1.0f);

  float volume = 1.0f;
  // Runs from the value the getter returns down to 0; 15 of 30 frames is half the time.
  TweenFloat(bar, [&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 0.5f).SetEase(Ease::InQuad);
  TweenFrames(rt, 15);
  EXPECT_NEAR(volume, 0.75f, 1e-3f);  // 1 - 0.5^2
}

// The goal counts as a distance from the start: (1, 1, 1) plus (0, 2, 0) is (1, 3, 1). The
// rotation is changed after the tween is made, and the goal must follow it: 90 plus 90 is 180
// degrees.
TEST(TweenTest, RelativeEndValueIsAnOffsetFromTheStart) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("go");
  go.transform().SetLocalPosition({1, 1, 1});
  TweenLocalPosition(go.transform(), {0, 2, 0}, 0.5f).SetRelative();
  TweenLocalRotation(go.transform(), Yaw(90), 0.5f).SetRelative();
  go.transform().SetLocalRotation(Yaw(90));  // read on the first step, not at creation
  TweenFrames(rt, 30);
  EXPECT_EQ(go.transform().localPosition, glm::vec3(1, 3, 1));
  EXPECT_NEAR(std::abs(glm::dot(go.transform().localRotation, Yaw(180))), 1.0f, 1e-5f);
}

// ---------------------------------------------------------------- allocation

#if defined(__SANITIZE_ADDRESS__)
TEST(TweenTest, RunningTweensAllocateNothingPerFrame) {
  test::HeapCounter heap;
  // Without a working counter the zero expected below would prove nothing.
  ASSERT_TRUE(heap.installed());
  Runtime rt;
  auto& tweens = rt.GetOrAddSystem<Tweens>();
  std::vector<GameObject*> objects;
  float sink = 0.0f;
  // Three tweens on each object mix value types, loop kinds and both clocks. All are endless, so
  // none can end and none has to be started during the measurement.
  for (int i = 0; i < 200; ++i) {
    GameObject& go = rt.CreateGameObject("o");
    objects.push_back(&go);
    TweenPosition(go.transform(), {1, 2, 3}, 0.5f).SetLoops(-1, LoopType::Yoyo);
    TweenLocalRotation(go.transform(), Yaw(120), 0.7f).SetLoops(-1, LoopType::Incremental).SetUpdate(true);
    TweenFloat(go, [] { return 0.0f; }, [&sink](float v) { sink += v; }, 1.0f, 0.3f).SetLoops(-1);
  }
  auto mat = MakeMaterial(glm::vec4(1));
  TweenTiling(*objects[0], mat, {4, 4}, 0.4f).SetLoops(-1, LoopType::Yoyo);
  // Calls the tween phase directly instead of stepping the runtime, so that only its own
  // allocations are counted. The first passes let start values be read and buffers reach their
  // size.
  for (int i = 0; i < 10; ++i) tweens.AfterUpdate(rt, kTweenStep, kTweenStep);  // warm
  heap.Start();
  for (int i = 0; i < 120; ++i) tweens.AfterUpdate(rt, kTweenStep, kTweenStep);
  EXPECT_EQ(heap.Stop(), 0u);
  // 200 objects with three tweens each, plus the tiling one. The full count shows that the quiet
  // run was not quiet because the tweens had stopped.
  EXPECT_EQ(tweens.ActiveCount(), 601u);
  EXPECT_GT(sink, 0.0f);
}

TEST(TweenTest, TweensStartedAndEndedEveryFrameAllocateNothingOnceWarm) {
  test::HeapCounter heap;
  ASSERT_TRUE(heap.installed());
  Runtime rt;
  std::vector<GameObject*> objects;
  std::vector<Tween> hidden;
  for (int i = 0; i < 20; ++i) {
    objects.push_back(&rt.CreateGameObject("o"));
    hidden.push_back(TweenLocalPosition(objects.back()->transform(), {0, 1, 0}, 0.6f).SetLoops(-1, LoopType::Yoyo));
    // Half of the hidden motions begin paused, so the running and the paused state are both
    // present from the start.
    if (i % 2) hidden.back().Pause();
  }
  int done = 0;
  // One frame of mixed play: a new short tween, sometimes a pause or a play, then a step. Each
  // punch lasts 12 frames and an object's turn comes round every 20, so two punches never meet on
  // one object. On a frame divisible by 35 the same motion is paused and at once played again.
  auto frame = [&](int i) {
    // A hit's punch on one object each frame, and a hidden motion paused or played now and then.
    TweenScale(objects[static_cast<std::size_t>(i % 20)]->transform(), 1.2f, 0.1f)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&done] { ++done; });
    if (i % 7 == 0) hidden[static_cast<std::size_t>(i % 20)].Pause();
    if (i % 5 == 0) hidden[static_cast<std::size_t>(i % 20)].Play();
    rt.Step(kTweenStep);
  };
  // Long enough for slots, lists and stored callbacks to reach their working size; their growth is
  // allowed here and not later.
  for (int i = 0; i < 600; ++i) frame(i);  // warm
  heap.Start();
  // The counter carries on from 600, so the measured frames continue the same pattern.
  for (int i = 600; i < 1800; ++i) frame(i);
  EXPECT_EQ(heap.Stop(), 0u);
  // Of 1800 punches only those begun in about the last 12 frames are still unfinished, so the
  // limit of 1700 leaves room while still showing that tweens really ended all along.
  EXPECT_GT(done, 1700);
}
#endif

}  // namespace
