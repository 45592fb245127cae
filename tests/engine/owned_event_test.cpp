// Event handlers live as long as their owner: once the owning component or object is destroyed the
// handler never runs again and no longer counts, even when the event outlives it by many scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/runtime.h"

namespace {

using namespace sr;

struct Listener : Component {
  int heard = 0;
  std::vector<std::string>* log = nullptr;
  void Listen(Event<int>& e) {
    e.Add(this, [this](int v) {
      heard += v;
      if (log) log->push_back(gameObject().name);
    });
  }
};

// A capture-holding handler cannot be added without an owner: a component's `[this]` can never be
// left behind in an event that outlives it.
template <class E, class F>
concept AddsWithoutOwner = requires(E& e, F f) { e.Add(f); };
struct Capture {
  int* p;
  void operator()() const { ++*p; }
};
static_assert(!AddsWithoutOwner<Event<>, Capture>);
static_assert(AddsWithoutOwner<Event<>, void (*)()>);

TEST(OwnedEventTest, HandlerOfADestroyedComponentNeverRunsAndIsDropped) {
  Runtime rt;
  Event<int> event;
  std::vector<std::string> log;
  auto& a = rt.CreateGameObject("a").AddComponent<Listener>();
  auto& b = rt.CreateGameObject("b").AddComponent<Listener>();
  a.log = b.log = &log;
  a.Listen(event);
  b.Listen(event);
  event.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(event.Count(), 2u);

  rt.Destroy(&a);  // only the component: its object stays
  event.Raise(1);  // destroys are deferred: still alive in this frame
  rt.Step(1.0f / 60);
  EXPECT_EQ(event.Count(), 1u);
  event.Raise(5);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b", "b"}));
  EXPECT_EQ(b.heard, 7);
}

TEST(OwnedEventTest, ObjectOwnerTakesItsHandlersAlongAndOthersKeepTheirOrder) {
  Runtime rt;
  Event<> event;
  std::vector<int> log;
  auto& first = rt.CreateGameObject("first");
  auto& doomed = rt.CreateGameObject("doomed");
  auto& child = rt.CreateGameObject("child", &doomed.transform());
  event.Add(first, [&] { log.push_back(1); });
  event.Add(doomed, [&] { log.push_back(2); });
  event.Add(child.AddComponent<Listener>(), [&] { log.push_back(3); });
  event.Add(first, [&] { log.push_back(4); });
  rt.Destroy(&doomed);  // the child's component goes with it
  rt.Step(1.0f / 60);
  event.Raise();
  EXPECT_EQ(log, (std::vector<int>{1, 4}));
  EXPECT_EQ(event.Count(), 2u);
}

TEST(OwnedEventTest, SceneSwitchDropsTheOldScenesHandlersFromASurvivingEvent) {
  Runtime rt;
  Event<int> survivor;  // lives outside the scenes, as a service's event would
  int built = 0;
  rt.RegisterScene(0, "one", [&](Runtime& r) {
    ++built;
    r.CreateGameObject("listener").AddComponent<Listener>().Listen(survivor);
  });
  rt.LoadScene(0);
  rt.Step(1.0f / 60);
  EXPECT_EQ(survivor.Count(), 1u);
  rt.LoadScene(0);
  rt.Step(1.0f / 60);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(survivor.Count(), 1u);  // the first scene's listener is gone; the second's listens
  survivor.Raise(3);
  auto listeners = rt.FindObjectsOfType<Listener>();
  ASSERT_EQ(listeners.size(), 1u);
  EXPECT_EQ(listeners[0]->heard, 3);
}

TEST(OwnedEventTest, AnOwnerThatIsInNoSceneAddsNothingThatRuns) {
  Event<> event;
  int calls = 0;
  event.Add(static_cast<const Object*>(nullptr), [&] { ++calls; });
  event.Add(+[] {});  // a capture-free function needs no owner
  event.Raise();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(event.Count(), 1u);
}

}  // namespace
