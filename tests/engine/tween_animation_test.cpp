// TweenAnimation on a real runtime: presets from the rest pose, autoplay, pause while hidden, the
// controls, and the id look-ups scene code uses (restart "Pop" on a gate, pause every "Rotate").
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween_animation.h"
#include "engine/tween/tweens.h"

namespace {

using namespace sr;

// Steps TweenAnimation components through a real Runtime at 60 frames a second and compares the
// resulting local transform with values worked out by hand. Many tests build their object with
// Animated, let time pass with Frames, and use linear easing so that a frame count is a plain
// fraction of the motion. Between steps they call the controls on the component, or the static
// look-ups by id. The results rest on one rule: a motion is measured from the rest pose, so
// Restart goes back to it, while Pause followed by Play keeps the progress made.
constexpr float kDt = 1.0f / 60.0f;

// Time is counted in whole steps, so a duration of 0.5 s is 30 frames. The checks use small
// tolerances because the step is a rounded float.
void Frames(Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.Step(kDt);
}

// Built like a template: values set before the object wakes.
TweenAnimation& Animated(Runtime& rt, const std::string& name, TweenPreset preset, const std::string& id,
                         glm::vec3 value, float duration, Transform* parent = nullptr, bool autoplay = true) {
  // Autoplay must find the preset, value and duration already filled in; outside a batch the
  // component could wake with its defaults.
  rt.BeginBatch();
  GameObject& go = rt.CreateGameObject(name, parent);
  auto& a = go.AddComponent<TweenAnimation>();
  a.id = id;
  a.preset = preset;
  a.value = value;
  a.duration = duration;
  a.ease = Ease::Linear;
  a.autoplay = autoplay;
  rt.EndBatch();
  return a;
}

// Turns the +z axis by the rotation and measures where it lands in the xz plane. The result runs
// from -180 to 180, so a turn of 270 degrees reads as -90. It means something only for turns about
// the y axis.
float YawDegrees(const Transform& t) {
  const glm::vec3 f = t.localRotation * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

// The value is added to the rest scale, not multiplied with it: 2 + 0.5 gives the peak of 2.5 at
// frame 12 of 24. Six frames later half of the growth is left, 2.25, and the last frame must
// restore exactly 2. No preset is set, so the test also relies on the punch being the default.
TEST(TweenAnimationTest, PunchScalesUpAndBackFromTheRestScaleOnce) {
  Runtime rt;
  rt.BeginBatch();
  GameObject& gate = rt.CreateGameObject("gate");
  gate.transform().SetLocalScale(glm::vec3(2.0f));
  auto& pop = gate.AddComponent<TweenAnimation>();
  pop.id = "Pop";
  pop.value = glm::vec3(0.5f);
  pop.duration = 0.4f;
  pop.ease = Ease::Linear;
  rt.EndBatch();
  Frames(rt, 12);  // the peak, halfway
  EXPECT_NEAR(gate.transform().localScale.x, 2.5f, 1e-3f);
  Frames(rt, 6);
  EXPECT_NEAR(gate.transform().localScale.x, 2.25f, 1e-3f);
  Frames(rt, 6);
  EXPECT_EQ(gate.transform().localScale, glm::vec3(2.0f));
  EXPECT_FALSE(pop.IsActive());
}

// One row of the preset table: the motion to run, how many frames to step, and the pose and active
// state expected at that moment.
struct PresetCase {
  const char* name;
  TweenPreset preset;
  glm::vec3 value;
  int frames;
  glm::vec3 position;
  glm::vec3 scale;
  bool active;
};

class TweenPresetTest : public ::testing::TestWithParam<PresetCase> {};

// Rest pose: position (1, 0, 0), scale 1; duration 0.5 s; loops 2 where a preset repeats.
TEST_P(TweenPresetTest, PoseAfterFrames) {
  const PresetCase c = GetParam();
  Runtime rt;
  rt.BeginBatch();
  GameObject& go = rt.CreateGameObject("go");
  go.transform().SetLocalPosition({1, 0, 0});
  auto& a = go.AddComponent<TweenAnimation>();
  a.preset = c.preset;
  a.value = c.value;
  a.duration = 0.5f;
  a.ease = Ease::Linear;
  // Set for each row, although MoveTo and ScaleTo are expected to finish after a single pass of 30
  // frames.
  a.loops = 2;
  rt.EndBatch();
  Frames(rt, c.frames);
  const Transform& t = go.transform();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(t.localPosition[i], c.position[i], 1e-3f) << "position axis " << i;
    EXPECT_NEAR(t.localScale[i], c.scale[i], 1e-3f) << "scale axis " << i;
  }
  EXPECT_EQ(a.IsActive(), c.active);
}

// For Pulse and Bob one duration leads out and the next leads back, so a full cycle is 60 frames
// and two cycles are 120. Frame 75 is 15 frames into the second growth: 1 + 0.3 / 2 = 1.15. MoveTo
// and ScaleTo take the value as the end itself: halfway from (1, 0, 0) to (3, 2, 0) is (2, 1, 0).
INSTANTIATE_TEST_SUITE_P(
    Presets, TweenPresetTest,
    ::testing::Values(
        PresetCase{"PulsePeak", TweenPreset::Pulse, glm::vec3(0.3f), 30, {1, 0, 0}, glm::vec3(1.3f), true},
        PresetCase{"PulseSecondGrowth", TweenPreset::Pulse, glm::vec3(0.3f), 75, {1, 0, 0}, glm::vec3(1.15f), true},
        PresetCase{"PulseEndsAtRest", TweenPreset::Pulse, glm::vec3(0.3f), 120, {1, 0, 0}, glm::vec3(1.0f), false},
        PresetCase{"BobTop", TweenPreset::Bob, {0, 0.4f, 0}, 30, {1, 0.4f, 0}, glm::vec3(1), true},
        PresetCase{"BobComingDown", TweenPreset::Bob, {0, 0.4f, 0}, 45, {1, 0.2f, 0}, glm::vec3(1), true},
        PresetCase{"BobEndsAtRest", TweenPreset::Bob, {0, 0.4f, 0}, 120, {1, 0, 0}, glm::vec3(1), false},
        PresetCase{"MoveToHalf", TweenPreset::MoveTo, {3, 2, 0}, 15, {2, 1, 0}, glm::vec3(1), true},
        PresetCase{"MoveToEnd", TweenPreset::MoveTo, {3, 2, 0}, 30, {3, 2, 0}, glm::vec3(1), false},
        PresetCase{"ScaleToEnd", TweenPreset::ScaleTo, {2, 3, 4}, 30, {1, 0, 0}, {2, 3, 4}, false}),
    [](const ::testing::TestParamInfo<PresetCase>& info) { return std::string(info.param.name); });

// One turn takes 60 frames, so 15 frames make 90 degrees and 45 make 270. The 300 frames after
// that are five whole turns, which must bring back the same angle with the spin still playing.
TEST(TweenAnimationTest, SpinTurnsAllTheWayRoundForever) {
  Runtime rt;
  auto& spin = Animated(rt, "coin", TweenPreset::Spin, "Rotate", {0, 1, 0}, 1.0f);
  spin.gameObject().transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  Frames(rt, 15);
  EXPECT_NEAR(YawDegrees(spin.transform()), 90.0f, 0.1f);
  Frames(rt, 30);
  EXPECT_NEAR(YawDegrees(spin.transform()), -90.0f, 0.1f);  // 270: past the half turn, same direction
  Frames(rt, 60 * 5);
  EXPECT_TRUE(spin.IsPlaying());
  EXPECT_NEAR(YawDegrees(spin.transform()), -90.0f, 0.1f);
}

TEST(TweenAnimationTest, SpinTurnsFromTheRestPoseAboutItsAxisAndRestartGoesBack) {
  Runtime rt;
  rt.BeginBatch();
  GameObject& go = rt.CreateGameObject("pet");
  const glm::quat rest = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
  go.transform().SetLocalRotation(rest);
  auto& spin = go.AddComponent<TweenAnimation>();
  spin.id = "Rotate";
  spin.preset = TweenPreset::Spin;
  spin.value = {0, 0, 2};  // any length: the axis is its direction
  spin.duration = 1.0f;
  spin.ease = Ease::OutQuad;  // a spin turns evenly whatever the ease
  rt.EndBatch();
  // Compares the pose with the rest turned about its own local z axis. The absolute dot product is
  // 1 for equal rotations, since q and -q describe the same one.
  auto turnedBy = [&](float degrees) {
    const glm::quat expected = rest * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
    return std::abs(glm::dot(go.transform().localRotation, expected));
  };
  Frames(rt, 15);
  EXPECT_NEAR(turnedBy(90.0f), 1.0f, 1e-5f);
  spin.Restart();
  // Checked before another step runs: Restart itself puts the rest pose back.
  EXPECT_NEAR(turnedBy(0.0f), 1.0f, 1e-6f);
  Frames(rt, 30);
  EXPECT_NEAR(turnedBy(180.0f), 1.0f, 1e-5f);
  EXPECT_EQ(KillTweensOf(go.transform()), 1);  // the spin is a tween of the transform
  // The component notices that its tween was killed from outside and no longer reports itself
  // active.
  EXPECT_FALSE(spin.IsActive());
}

TEST(TweenAnimationTest, WithoutAutoplayNothingMovesUntilPlay) {
  Runtime rt;
  auto& a = Animated(rt, "item", TweenPreset::MoveTo, "Move", {0, 5, 0}, 0.5f, nullptr, /*autoplay=*/false);
  Frames(rt, 30);
  EXPECT_EQ(a.transform().localPosition, glm::vec3(0));
  EXPECT_FALSE(a.IsActive());
  // The first Play starts the motion from its beginning; the 30 idle frames do not count, so 15 of
  // 30 frames give half of 5.
  a.Play();
  Frames(rt, 15);
  EXPECT_NEAR(a.transform().localPosition.y, 2.5f, 1e-3f);
}

// The motion covers 0.1 units a frame: 2 after 20 frames, held there by the pause, then 3 after 10
// more. Kill leaves the object at 3 instead of putting it back, and only Restart returns it to
// rest.
TEST(TweenAnimationTest, PauseHoldsPlayResumesKillStopsRestartGoesBackToRest) {
  Runtime rt;
  auto& a = Animated(rt, "item", TweenPreset::MoveTo, "Move", {0, 6, 0}, 1.0f);
  Frames(rt, 20);
  a.Pause();
  Frames(rt, 30);
  EXPECT_NEAR(a.transform().localPosition.y, 2.0f, 1e-3f);
  a.Play();
  Frames(rt, 10);
  EXPECT_NEAR(a.transform().localPosition.y, 3.0f, 1e-3f);
  a.Kill();
  Frames(rt, 30);
  EXPECT_NEAR(a.transform().localPosition.y, 3.0f, 1e-3f);
  EXPECT_FALSE(a.IsActive());
  a.Restart();
  rt.Step(kDt);
  EXPECT_NEAR(a.transform().localPosition.y, 0.1f, 1e-3f);  // one frame from rest, not from 3
}

TEST(TweenAnimationTest, RestartByIdSearchesTheObjectAndItsActiveChildren) {
  Runtime rt;
  GameObject& gate = rt.CreateGameObject("gate");
  auto& pop = Animated(rt, "frame", TweenPreset::Punch, "Pop", glm::vec3(1.0f), 0.5f, &gate.transform());
  auto& other = Animated(rt, "label", TweenPreset::Punch, "Other", glm::vec3(1.0f), 0.5f, &gate.transform());
  auto& hidden = Animated(rt, "hidden", TweenPreset::Punch, "Pop", glm::vec3(1.0f), 0.5f, &gate.transform());
  auto& elsewhere = Animated(rt, "far", TweenPreset::Punch, "Pop", glm::vec3(1.0f), 0.5f);
  Frames(rt, 30);  // every punch has finished
  // Hidden only after its punch has ended, so a scale of exactly 1 later shows that the look-up
  // passed it by.
  hidden.gameObject().SetActive(false);
  EXPECT_EQ(TweenAnimation::Restart(gate, "Pop"), 1);
  Frames(rt, 6);
  // The punch peaks at frame 15 of 30, so 6 frames give 6/15 of the growth.
  EXPECT_NEAR(pop.transform().localScale.x, 1.4f, 1e-3f);
  EXPECT_EQ(other.transform().localScale.x, 1.0f);
  EXPECT_EQ(hidden.transform().localScale.x, 1.0f);
  EXPECT_EQ(elsewhere.transform().localScale.x, 1.0f);
  // A restart in the middle of the punch starts it again from the rest scale.
  EXPECT_EQ(TweenAnimation::Restart(pop.gameObject(), "Pop"), 1);
  rt.Step(kDt);
  EXPECT_NEAR(pop.transform().localScale.x, 1.0f + 1.0f / 15.0f, 1e-3f);
  EXPECT_EQ(TweenAnimation::Restart(gate, "Missing"), 0);
}

TEST(TweenAnimationTest, PauseAllPausesEveryAnimationWithThatIdInTheScene) {
  Runtime rt;
  auto& a = Animated(rt, "a", TweenPreset::Spin, "Rotate", {0, 1, 0}, 1.0f);
  GameObject& holder = rt.CreateGameObject("holder");
  auto& b = Animated(rt, "b", TweenPreset::Spin, "Rotate", {0, 1, 0}, 1.0f, &holder.transform());
  auto& pulse = Animated(rt, "c", TweenPreset::Pulse, "Scale", glm::vec3(1.0f), 1.0f);
  Frames(rt, 15);
  holder.SetActive(false);
  EXPECT_EQ(TweenAnimation::PauseAll(rt, "Rotate"), 2);  // the hidden one too
  // The angle is compared exactly below, because a paused spin must not write to the rotation at
  // all.
  const float yawA = YawDegrees(a.transform());
  Frames(rt, 20);
  EXPECT_EQ(YawDegrees(a.transform()), yawA);
  // The pulse has another id and runs on through both stretches: 15 + 20 = 35 frames of a 60-frame
  // growth.
  EXPECT_NEAR(pulse.transform().localScale.x, 1.0f + 35.0f / 60.0f, 1e-3f);
  holder.SetActive(true);  // autoplay restarts it on enable
  Frames(rt, 15);
  // A quarter turn, not a half: the 15 frames made before the holder was hidden are forgotten.
  EXPECT_NEAR(YawDegrees(b.transform()), 90.0f, 0.1f);
  a.Play();
  Frames(rt, 15);
  // The absolute value is needed because at a half turn a tiny rounding decides between 180 and
  // -180.
  EXPECT_NEAR(std::abs(YawDegrees(a.transform())), 180.0f, 0.1f);  // a half turn
}

TEST(TweenAnimationTest, DisablingPausesAndAutoplayRestartsOnEnable) {
  Runtime rt;
  auto& auto_ = Animated(rt, "auto", TweenPreset::MoveTo, "Move", {0, 6, 0}, 1.0f);
  auto& manual = Animated(rt, "manual", TweenPreset::MoveTo, "Move", {0, 6, 0}, 1.0f, nullptr, false);
  manual.Play();
  Frames(rt, 20);
  // One motion is stopped through its object and the other through the component alone; both must
  // hold at 2, where 20 frames took them.
  auto_.gameObject().SetActive(false);
  manual.SetEnabled(false);
  Frames(rt, 30);
  EXPECT_NEAR(auto_.transform().localPosition.y, 2.0f, 1e-3f);
  EXPECT_NEAR(manual.transform().localPosition.y, 2.0f, 1e-3f);
  auto_.gameObject().SetActive(true);
  manual.SetEnabled(true);
  Frames(rt, 10);
  EXPECT_NEAR(auto_.transform().localPosition.y, 1.0f, 1e-3f);    // from rest again
  EXPECT_NEAR(manual.transform().localPosition.y, 3.0f, 1e-3f);  // carried on
}

// Pauses the animations on its object and below it from Start, as scene code would to hold a
// motion for later. The pointers do not own the components.
struct PausesSiblingsAtStart : Component {
  std::vector<TweenAnimation*> paused;
  void Start() override {
    paused = gameObject().GetComponentsInChildren<TweenAnimation>();
    for (auto* t : paused) t->Pause();
  }
};

// Autoplay is on, yet the scale must still be exactly 1 after 30 frames, so the pause made in
// Start has to come before the first movement. Play then runs the full duration from the
// beginning.
TEST(TweenAnimationTest, PausedBeforeTheFirstFrameThenPlayedLater) {
  Runtime rt;
  rt.BeginBatch();
  GameObject& insect = rt.CreateGameObject("insect");
  auto& capture = insect.AddComponent<TweenAnimation>();
  capture.preset = TweenPreset::ScaleTo;
  capture.value = glm::vec3(0.5f);
  capture.duration = 0.5f;
  capture.ease = Ease::Linear;
  auto& owner = insect.AddComponent<PausesSiblingsAtStart>();
  rt.EndBatch();
  Frames(rt, 30);
  ASSERT_EQ(owner.paused.size(), 1u);
  EXPECT_EQ(insect.transform().localScale, glm::vec3(1.0f));
  capture.Play();
  Frames(rt, 30);
  EXPECT_EQ(insect.transform().localScale, glm::vec3(0.5f));
}

TEST(TweenAnimationTest, TheMotionDiesWithItsComponent) {
  Runtime rt;
  auto& a = Animated(rt, "a", TweenPreset::Spin, "Rotate", {0, 1, 0}, 1.0f);
  GameObject& go = a.gameObject();
  Frames(rt, 10);
  // The component goes but its object stays, so the pose can still be read. One step is run first
  // to let the destroy take effect before the held rotation is stored.
  rt.Destroy(&a);
  rt.Step(kDt);
  const glm::quat held = go.transform().localRotation;
  Frames(rt, 20);
  EXPECT_EQ(go.transform().localRotation, held);
  EXPECT_EQ(rt.GetOrAddSystem<Tweens>().ActiveCount(), 0u);
}

}  // namespace
