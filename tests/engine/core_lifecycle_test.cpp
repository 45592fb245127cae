// The lifecycle: Awake, OnEnable, Start, the update phases, OnDisable, OnDestroy and execution order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"

namespace {

using namespace sr;
using Journal = std::vector<std::string>;

struct Recorder : Component {
  Journal* journal = nullptr;
  std::string label;
  int order = 0;
  bool logUpdates = true;
  int ExecutionOrder() const override { return order; }
  void Note(const char* what) {
    if (journal) journal->push_back(label + "." + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override {
    if (logUpdates) Note("FixedUpdate");
  }
  void Update() override {
    if (logUpdates) Note("Update");
  }
  void LateUpdate() override {
    if (logUpdates) Note("LateUpdate");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

// Order-specific components: the order is a property of the class, as the game declares it.
struct Early : Recorder {
  int ExecutionOrder() const override { return -10; }
};
struct Late : Recorder {
  int ExecutionOrder() const override { return 10; }
};

// Adds a recorder with its values in place before it wakes, as a template would.
Recorder& Add(GameObject& go, Journal& j, std::string label, bool updates = false) {
  go.runtime().BeginBatch();
  auto& r = go.AddComponent<Recorder>();
  r.journal = &j;
  r.label = std::move(label);
  r.logUpdates = updates;
  go.runtime().EndBatch();
  return r;
}

TEST(LifecycleTest, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
  Journal j;  // outlives the runtime, which logs its teardown
  Runtime rt;
  auto& go = rt.CreateGameObject("go");
  Add(go, j, "a", true);
  EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable"}));
  j.clear();
  rt.Step(0.02f);  // exactly one fixed step
  EXPECT_EQ(j, (Journal{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(LifecycleTest, ObjectCreatedInactiveAwakesOnFirstActivation) {
  Journal j;  // outlives the runtime, which logs its teardown
  Runtime rt;
  auto& parent = rt.CreateGameObject("parent");
  parent.SetActive(false);
  auto& child = rt.CreateGameObject("child", &parent.transform());
  Add(child, j, "c");
  rt.Step(1.0f / 60);
  EXPECT_TRUE(j.empty());
  parent.SetActive(true);
  EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable"}));
  parent.SetActive(false);
  parent.SetActive(true);
  rt.Step(1.0f / 60);
  EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable", "c.Start"}));
}

TEST(LifecycleTest, DisabledComponentAwakesButIsNotEnabledOrStarted) {
  Journal j;  // outlives the runtime, which logs its teardown
  Runtime rt;
  auto& go = rt.CreateGameObject("go");
  go.SetActive(false);
  auto& r = Add(go, j, "r", true);
  r.SetEnabled(false);
  go.SetActive(true);
  rt.Step(0.02f);
  EXPECT_EQ(j, (Journal{"r.Awake"}));
  j.clear();
  r.SetEnabled(true);
  rt.Step(0.02f);
  EXPECT_EQ(j, (Journal{"r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  j.clear();
  r.SetEnabled(false);
  rt.Step(0.02f);
  EXPECT_EQ(j, (Journal{"r.OnDisable"}));
  // Start runs once only.
  j.clear();
  r.SetEnabled(true);
  rt.Step(0.02f);
  EXPECT_EQ(j, (Journal{"r.OnEnable", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

struct Spawner : Component {
  Journal* journal = nullptr;
  bool spawned = false;
  void Update() override {
    if (spawned) return;
    spawned = true;
    auto& go = runtime().CreateGameObject("late");
    Add(go, *journal, "late", true);
  }
};

TEST(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
  Journal j;  // outlives the runtime, which logs its teardown
  Runtime rt;
  auto& go = rt.CreateGameObject("spawner");
  go.AddComponent<Spawner>().journal = &j;
  rt.Step(1.0f / 60);  // no fixed step yet (1/60 < 0.02)
  // Created mid-Update: awake at once, but neither updated nor late-updated this frame.
  EXPECT_EQ(j, (Journal{"late.Awake", "late.OnEnable"}));
  j.clear();
  rt.Step(1.0f / 60);  // accumulator passes 0.02: one fixed step
  EXPECT_EQ(j, (Journal{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

TEST(LifecycleTest, ExecutionOrderThenCreationOrderInEveryPhase) {
  Journal j;  // outlives the runtime, which logs its teardown
  Runtime rt;
  auto& go = rt.CreateGameObject("go");
  auto make = [&](Recorder& r, const char* label) {
    r.journal = &j;
    r.label = label;
    r.logUpdates = true;
  };
  rt.BeginBatch();
  make(go.AddComponent<Late>(), "late");
  make(go.AddComponent<Recorder>(), "mid1");
  make(go.AddComponent<Early>(), "early");
  make(go.AddComponent<Recorder>(), "mid2");
  rt.EndBatch();
  j.clear();
  rt.Step(0.02f);
  Journal expected;
  for (const char* phase : {"Start", "FixedUpdate", "Update", "LateUpdate"})
    for (const char* who : {"early", "mid1", "mid2", "late"}) expected.push_back(std::string(who) + "." + phase);
  EXPECT_EQ(j, expected);
}

// Components with code for only some phases: each phase calls exactly those that have it, in
// execution order then creation order, also for components added while the scene runs.
struct UpdateOnly : Component {
  Journal* journal = nullptr;
  const char* label = "";
  int order = 0;
  int ExecutionOrder() const override { return order; }
  void Update() override { journal->push_back(std::string(label) + ".Update"); }
};
struct LateOnly : Component {
  Journal* journal = nullptr;
  const char* label = "";
  void LateUpdate() override { journal->push_back(std::string(label) + ".LateUpdate"); }
};
struct InheritsUpdate : UpdateOnly {};  // the override comes from its base

TEST(LifecycleTest, EachPhaseCallsTheComponentsThatHaveCodeForIt) {
  Journal j;
  Runtime rt;
  auto& go = rt.CreateGameObject("go");
  auto& a = go.AddComponent<UpdateOnly>();
  a.journal = &j;
  a.label = "a";
  a.order = 5;
  auto& b = go.AddComponent<LateOnly>();
  b.journal = &j;
  b.label = "b";
  auto& c = go.AddComponent<InheritsUpdate>();
  c.journal = &j;
  c.label = "c";
  c.order = -5;
  EXPECT_EQ(Component::PhasesOf<InheritsUpdate>(), Component::UpdatePhase);
  EXPECT_EQ(Component::PhasesOf<LateOnly>(), Component::LateUpdatePhase);
  rt.Step(0.02f);
  EXPECT_EQ(j, (Journal{"c.Update", "a.Update", "b.LateUpdate"}));
  // One added later, between the two by order, and one switched off.
  j.clear();
  auto& d = go.AddComponent<UpdateOnly>();
  d.journal = &j;
  d.label = "d";
  a.SetEnabled(false);
  rt.Step(0.02f);
  EXPECT_EQ(j, (Journal{"c.Update", "d.Update", "b.LateUpdate"}));
}

TEST(LifecycleTest, BatchWakesInExecutionOrderAfterAllValuesAreSet) {
  Journal j;  // outlives the runtime, which logs its teardown
  Runtime rt;
  rt.RegisterPrefab("pair", [&](Runtime& r) -> GameObject& {
    auto& root = r.CreateGameObject("pair");
    auto& late = root.AddComponent<Late>();
    late.journal = &j;
    late.label = "late";
    auto& early = r.CreateGameObject("inner", &root.transform()).AddComponent<Early>();
    early.journal = &j;
    early.label = "early";
    return root;
  });
  rt.Instantiate("pair");
  EXPECT_EQ(j, (Journal{"early.Awake", "early.OnEnable", "late.Awake", "late.OnEnable"}));
}

TEST(LifecycleTest, DestroyIsDeferredAndCallsDisableThenDestroy) {
  Journal j;  // outlives the runtime, which logs its teardown
  Runtime rt;
  auto& go = rt.CreateGameObject("go");
  auto& child = rt.CreateGameObject("child", &go.transform());
  Add(go, j, "parent", true);
  Add(child, j, "child");
  rt.Step(0.02f);
  j.clear();
  rt.Destroy(&go);
  rt.Step(0.02f);
  // Still updated in the frame of the request; torn down at its end, children first.
  EXPECT_EQ(j, (Journal{"parent.FixedUpdate", "parent.Update", "parent.LateUpdate", "child.OnDisable",
                        "child.OnDestroy", "parent.OnDisable", "parent.OnDestroy"}));
}

TEST(LifecycleTest, ChildrenAreDestroyedLastFirstBeforeTheirParent) {
  Journal j;
  Runtime rt;
  auto& parent = rt.CreateGameObject("parent");
  for (const char* name : {"a", "b", "c"}) {
    auto& child = rt.CreateGameObject(name, &parent.transform());
    Add(child, j, name);
    if (std::string(name) == "b") Add(rt.CreateGameObject("b1", &child.transform()), j, "b1");
  }
  Add(parent, j, "parent");
  rt.Step(0.02f);
  j.clear();
  rt.Destroy(&parent);
  rt.Step(0.02f);
  Journal destroyed;
  for (const auto& line : j)
    if (line.ends_with(".OnDestroy")) destroyed.push_back(line);
  EXPECT_EQ(destroyed, (Journal{"c.OnDestroy", "b1.OnDestroy", "b.OnDestroy", "a.OnDestroy", "parent.OnDestroy"}));
}

TEST(LifecycleTest, NeverAwokenComponentGetsNoOnDestroy) {
  Journal j;  // outlives the runtime, which logs its teardown
  Runtime rt;
  auto& go = rt.CreateGameObject("go");
  go.SetActive(false);
  Add(go, j, "sleeper");
  rt.Destroy(&go);
  rt.Step(1.0f / 60);
  EXPECT_TRUE(j.empty());
}

TEST(LifecycleTest, RuntimeTeardownDestroysEverything) {
  Journal j;
  {
    Runtime rt;
    Add(rt.CreateGameObject("go"), j, "x");
    j.clear();
  }
  EXPECT_EQ(j, (Journal{"x.OnDisable", "x.OnDestroy"}));
}

}  // namespace

namespace {

struct Heir : sr::Component {
  int updates = 0;
  void Update() override { ++updates; }
};

struct Bequeather : sr::Component {
  std::vector<sr::Ref<Heir>>* heirs = nullptr;
  void OnDestroy() override {
    // Objects made while others are torn down must live on normally.
    auto& go = runtime().CreateGameObject("heir");
    heirs->push_back(sr::Ref<Heir>(go.AddComponent<Heir>()));
  }
};

TEST(LifecycleTest, ObjectsCreatedDuringTeardownLiveOn) {
  sr::Runtime rt;
  std::vector<sr::Ref<Heir>> heirs;
  for (int i = 0; i < 50; ++i) rt.CreateGameObject("old").AddComponent<Bequeather>().heirs = &heirs;
  rt.Step(1.0f / 60);
  for (auto* b : rt.FindObjectsOfType<Bequeather>()) rt.Destroy(&b->gameObject());
  rt.Step(1.0f / 60);
  ASSERT_EQ(heirs.size(), 50u);
  rt.Step(1.0f / 60);
  for (auto& h : heirs) {
    ASSERT_TRUE(h);
    EXPECT_EQ(h->updates, 1);
  }
}

}  // namespace
