// One-shot calls on game time: they follow the time scale, run once, can be cancelled and die with
// their owner.
#include <gtest/gtest.h>

#include "engine/core/runtime.h"

namespace {

using namespace sr;

TEST(GameTimeCallTest, RunsOnceAfterItsGameSecondsWhateverTheTimeScale) {
  Runtime rt;
  int calls = 0;
  rt.time().timeScale = 0.5f;
  rt.timers().GameTimeCall(0.25f, [&] { ++calls; });  // 0.5 s of real time at half speed
  for (int i = 0; i < 29; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(calls, 0);
  rt.Step(1.0f / 60);
  EXPECT_EQ(calls, 1);
  rt.time().timeScale = 0.0f;
  const Timers::Id frozen = rt.timers().GameTimeCall(0.1f, [&] { ++calls; });
  for (int i = 0; i < 120; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(calls, 1);  // game time stands still
  rt.timers().Cancel(frozen);
  rt.time().timeScale = 1.0f;
  for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(calls, 1);  // cancelled
  EXPECT_EQ(rt.timers().Count(), 0u);
}

TEST(GameTimeCallTest, DiesWithItsOwner) {
  Runtime rt;
  int calls = 0;
  auto& owner = rt.CreateGameObject("owner");
  rt.timers().GameTimeCall(0.1f, [&] { ++calls; }, &owner);
  rt.Destroy(&owner);
  for (int i = 0; i < 30; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(calls, 0);
}

}  // namespace
