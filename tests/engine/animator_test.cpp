// Animator: triggers set states of the same name, the default state on enable, time in the state,
// and the trigger record tests read.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace {

using namespace sr;

// Drives one Animator at a time on a bare Runtime, with no clips or models. SetTrigger changes the
// state at once, Step advances the time spent in it, and enabling again, through the component or
// its object, returns to the default state. The tests read back the state, its time and the list
// of triggers received.
constexpr float kDt = 1.0f / 60.0f;

Animator& MakeAnimator(Runtime& rt, GameObject& go, const std::string& defaultState = "Idle") {
  rt.BeginBatch();
  auto& a = go.AddComponent<Animator>();
  // Set before the batch ends because the animator enters this state when it is enabled, and
  // callers read state() with no frame in between.
  a.defaultState = defaultState;
  rt.EndBatch();
  return a;
}

TEST(AnimatorTest, TriggersSetTheStateOfTheSameNameAndTimeCountsInIt) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("insect");
  Animator& a = MakeAnimator(rt, go, "Idle");
  EXPECT_EQ(a.state(), "Idle");
  for (int i = 0; i < 30; ++i) rt.Step(kDt);
  EXPECT_NEAR(a.stateTime(), 0.5f, 1e-4f);
  a.SetTrigger("Walk");
  EXPECT_EQ(a.state(), "Walk");
  EXPECT_TRUE(a.IsInState("Walk"));
  // A new state starts at exactly zero. The 15 frames that follow make 0.25 s, and the repeated
  // trigger must leave that alone.
  EXPECT_EQ(a.stateTime(), 0.0f);
  for (int i = 0; i < 15; ++i) rt.Step(kDt);
  a.SetTrigger("Walk");  // the same state: the stride goes on
  EXPECT_NEAR(a.stateTime(), 0.25f, 1e-4f);
  rt.time().timeScale = 0.5f;
  // At half speed 30 frames add 0.25 s to the 0.25 s already counted.
  for (int i = 0; i < 30; ++i) rt.Step(kDt);
  EXPECT_NEAR(a.stateTime(), 0.5f, 1e-4f);  // game time
  a.SetTrigger("Idle");
  EXPECT_EQ(a.state(), "Idle");
  // The repeated "Walk" is recorded although it changed nothing.
  EXPECT_EQ(a.triggers(), (std::vector<std::string>{"Walk", "Walk", "Idle"}));
  a.ClearTriggers();
  EXPECT_TRUE(a.triggers().empty());
}

TEST(AnimatorTest, DisabledOrHiddenAnimatorIgnoresTriggersButRecordsThemAndWakesInTheDefault) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("insect");
  Animator& a = MakeAnimator(rt, go, "Idle");
  a.SetTrigger("Walk");
  a.SetEnabled(false);
  a.SetTrigger("Run");
  EXPECT_EQ(a.state(), "Walk");
  const double t = a.stateTime();
  rt.Step(kDt);
  EXPECT_EQ(a.stateTime(), t);  // a disabled animator does not advance
  a.SetEnabled(true);
  EXPECT_EQ(a.state(), "Idle");

  a.SetTrigger("Walk");
  // Hiding the object must act like disabling the component: the trigger is recorded, the state
  // stays, and showing the object again brings the default.
  go.SetActive(false);
  a.SetTrigger("Idle");
  EXPECT_EQ(a.state(), "Walk");
  go.SetActive(true);
  EXPECT_EQ(a.state(), "Idle");
  // Both ignored triggers are in the list, and waking up neither clears it nor adds to it.
  EXPECT_EQ(a.triggers(), (std::vector<std::string>{"Walk", "Run", "Walk", "Idle"}));
}

TEST(AnimatorTest, TriggerHistoryKeepsOnlyTheMostRecent) {
  Runtime rt;
  GameObject& go = rt.CreateGameObject("insect");
  Animator& a = MakeAnimator(rt, go);
  // Eight more than the history holds, so T0 to T7 are dropped and T8 is the oldest left, whatever
  // the capacity is.
  const int total = static_cast<int>(Animator::kTriggerHistory) + 8;
  for (int i = 0; i < total; ++i) a.SetTrigger("T" + std::to_string(i));
  ASSERT_EQ(a.triggers().size(), Animator::kTriggerHistory);
  EXPECT_EQ(a.triggers().front(), "T8");
  EXPECT_EQ(a.triggers().back(), "T" + std::to_string(total - 1));
  EXPECT_EQ(a.state(), "T" + std::to_string(total - 1));
}

TEST(AnimatorTest, DefaultStateComesFromTheTemplate) {
  Runtime rt;
  rt.RegisterPrefab("Human", [](Runtime& r) -> GameObject& {
    GameObject& go = r.CreateGameObject("Human");
    // Assigned after AddComponent, yet the state is already "Wave" when Instantiate returns,
    // without a frame stepped.
    go.AddComponent<Animator>().defaultState = "Wave";
    return go;
  });
  GameObject& human = rt.Instantiate("Human");
  EXPECT_EQ(human.GetComponent<Animator>()->state(), "Wave");
}

}  // namespace
