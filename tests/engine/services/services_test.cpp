// The plumbing every service provider relies on: callbacks posted from other threads run on the
// main thread at the start of the next Step, in order; tasks complete once and run each
// continuation once; the settable clock moves only when told.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/runtime.h"
#include "engine/services/recording_services.h"
#include "engine/services/services.h"
#include "engine/services/task.h"
#include "engine/services/wall_clock.h"

namespace sr {
namespace {

TEST(MainThreadQueue, PostsFromWorkerThreadsRunOnTheStepThreadInOrder) {
  Runtime rt;
  Services& services = rt.GetOrAddSystem<Services>();
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    // A single worker posts all hundred, so the order is fixed: callback i must land at ran[i].
    // Posts from several workers could interleave and the index check below would not hold.
    for (int i = 0; i < 100; ++i)
      services.mainThread().Post([&ran, &threads, i] {
        ran.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
  });
  // Joining first means all the posts are queued before Step, so the count of 100 does not depend
  // on timing.
  worker.join();
  EXPECT_TRUE(ran.empty());  // nothing runs until a Step
  rt.Step(1.0f / 60.0f);
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(MainThreadQueue, RunsBeforeComponentsOfTheSameStep) {
  // Update uses log unchecked, so the pointer has to be set before the first Step.
  struct Probe : Component {
    std::vector<std::string>* log = nullptr;
    void Update() override { log->push_back("update"); }
  };
  Runtime rt;
  Services& services = rt.GetOrAddSystem<Services>();
  std::vector<std::string> log;
  rt.CreateGameObject("probe").AddComponent<Probe>().log = &log;
  services.mainThread().Post([&] { log.push_back("callback"); });
  rt.Step(1.0f / 60.0f);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "callback");
}

TEST(MainThreadQueue, ACallbackThatPostsAgainWaitsForTheNextStep) {
  MainThreadQueue q;
  int runs = 0;
  // The callback has to name itself to post again, hence a std::function captured by reference; it
  // must outlive every run of the queue.
  std::function<void()> again = [&] {
    ++runs;
    q.Post(again);
  };
  q.Post(again);
  // One call runs one callback and leaves its repost pending. A queue that drained until empty
  // would never return here.
  EXPECT_EQ(q.RunPending(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(q.pending(), 1u);
}

TEST(Task, CompletesOnceAndRunsEachContinuationOnce) {
  Task t = Task::Pending();
  int before = 0, after = 0;
  // Added while the task is pending, so it runs inside SetCompleted; if the second SetCompleted
  // ran continuations again, before would reach 2.
  t.ContinueWith([&](const Task& done) {
    EXPECT_TRUE(done.IsCompleted());
    ++before;
  });
  EXPECT_FALSE(t.IsCompleted());
  t.SetCompleted();
  t.SetCompleted(true);  // ignored: it already completed without a fault
  EXPECT_FALSE(t.IsFaulted());
  t.ContinueWith([&](const Task&) { ++after; });  // already complete: runs at once
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
}

TEST(Task, OnMainThreadContinuationWaitsForTheQueue) {
  MainThreadQueue q;
  Task t = Task::Pending();
  std::thread::id ranOn;
  t.ContinueWithOnMainThread(q, [&](const Task&) { ranOn = std::this_thread::get_id(); });
  std::thread worker([&] { t.SetCompleted(); });
  worker.join();
  // A default thread id belongs to no running thread, so equality shows the continuation has not
  // run, not even on the worker that completed the task.
  EXPECT_EQ(ranOn, std::thread::id());
  q.RunPending();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(WallClock, ManualClockMovesOnlyWhenTold) {
  ManualWallClock clock;
  const WallTime start = clock.Now();
  EXPECT_EQ(clock.Now(), start);
  clock.Advance(std::chrono::hours(4));
  EXPECT_EQ(clock.Now() - start, std::chrono::hours(4));
  // Set takes an absolute time and may go backwards, here by the four hours just added.
  clock.Set(start);
  EXPECT_EQ(clock.Now(), start);
}

TEST(Services, ProvidersStartEmptyAndTheClockIsTheSystemClock) {
  Runtime rt;
  Services& s = rt.GetOrAddSystem<Services>();
  EXPECT_EQ(s.ads(), nullptr);
  EXPECT_EQ(s.remoteConfig(), nullptr);
  const auto now = std::chrono::system_clock::now();
  // The two clock readings happen at different moments, so they are compared within a minute
  // rather than for equality.
  EXPECT_LT(std::chrono::abs(s.clock().Now() - now), std::chrono::minutes(1));
  auto& fake = s.SetRemoteConfig(std::make_unique<RecordingRemoteConfig>());
  EXPECT_EQ(s.remoteConfig(), &fake);
}

}  // namespace
}  // namespace sr
