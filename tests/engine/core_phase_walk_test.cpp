// A phase walks only live components, and switching components or objects on and off while a phase
// runs gives the order a full walk would: what is switched on at a place after the running component
// runs in the same walk, what is switched off before its turn does not, and nobody runs twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/runtime.h"

namespace {

using namespace sr;
using Journal = std::vector<std::string>;

struct Probe : Component {
  Journal* journal = nullptr;
  std::string label;
  int order = 0;
  std::function<void()> onUpdate;
  std::function<void()> onLateUpdate;
  int ExecutionOrder() const override { return order; }
  void Note(const char* what) { journal->push_back(label + what); }
  void OnEnable() override { Note(".OnEnable"); }
  void OnDisable() override { Note(".OnDisable"); }
  void Update() override {
    Note("");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    Note(".Late");
    if (onLateUpdate) onLateUpdate();
  }
};

// Values in place before it wakes, as a template's are.
Probe& AddProbe(GameObject& go, Journal& j, std::string label, int order = 0) {
  go.runtime().BeginBatch();
  auto& p = go.AddComponent<Probe>();
  p.journal = &j;
  p.label = std::move(label);
  p.order = order;
  go.runtime().EndBatch();
  return p;
}

// The Update calls of a journal, as one string of labels ("abde").
std::string Updates(const Journal& j) {
  std::string out;
  for (const auto& line : j)
    if (line.size() == 1) out += line;
  return out;
}

struct WalkCase {
  const char* name;
  std::string offBefore;  // switched off before the frame
  std::vector<std::pair<char, bool>> byC;  // what c does in its Update, in turn
  std::string frame;      // the Updates of that frame
  std::string next;       // and of the frame after
};

TEST(PhaseWalkTest, SwitchingComponentsDuringTheWalkKeepsTheFullWalksOrder) {
  const std::vector<WalkCase> cases = {
      {"disables a later one", "", {{'d', false}}, "abce", "abce"},
      {"disables an earlier one", "", {{'b', false}}, "abcde", "acde"},
      {"enables a later one", "d", {{'d', true}}, "abcde", "abcde"},
      {"enables an earlier one", "b", {{'b', true}}, "acde", "abcde"},
      {"disables and enables itself", "", {{'c', false}, {'c', true}}, "abcde", "abcde"},
      {"disables and enables the next one", "", {{'d', false}, {'d', true}}, "abcde", "abcde"},
      {"disables an earlier one and itself, enables the earlier one", "", {{'a', false}, {'c', false}, {'a', true}},
       "abcde", "abde"},
      {"disables itself and everything after it", "", {{'c', false}, {'d', false}, {'e', false}}, "abc", "ab"},
      {"disables everything before it, enables the last", "e", {{'a', false}, {'b', false}, {'e', true}}, "abcde",
       "cde"},
      {"enables both ends", "ae", {{'a', true}, {'e', true}}, "bcde", "abcde"},
      {"disables itself, enables the next one", "d", {{'c', false}, {'d', true}}, "abcde", "abde"},
      {"disables itself and the next one, enables the one before", "b", {{'c', false}, {'d', false}, {'b', true}},
       "ace", "abe"},
  };
  for (const WalkCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    Journal j;
    Runtime rt;
    std::vector<Probe*> probes;
    for (char label : std::string("abcde")) probes.push_back(&AddProbe(rt.CreateGameObject("go"), j, {label}));
    rt.Step(1.0f / 60);  // everything starts
    for (char who : tc.offBefore) probes[static_cast<std::size_t>(who - 'a')]->SetEnabled(false);
    bool acted = false;
    probes[2]->onUpdate = [&] {
      if (acted) return;
      acted = true;
      for (auto [who, on] : tc.byC) probes[static_cast<std::size_t>(who - 'a')]->SetEnabled(on);
    };
    j.clear();
    rt.Step(1.0f / 60);
    EXPECT_EQ(Updates(j), tc.frame);
    j.clear();
    rt.Step(1.0f / 60);
    EXPECT_EQ(Updates(j), tc.next);
  }
}

TEST(PhaseWalkTest, ObjectDeactivatedByAnEarlierComponentIsSkippedAndReturnsWhenReactivated) {
  Journal j;
  Runtime rt;
  // Walk order: killer and early (order -1), the victim and its child (0), the healer (1).
  auto& victim = rt.CreateGameObject("victim");
  AddProbe(victim, j, "v");
  AddProbe(rt.CreateGameObject("child", &victim.transform()), j, "w");
  auto& killer = AddProbe(rt.CreateGameObject("killer"), j, "k", -1);
  auto& healer = AddProbe(rt.CreateGameObject("healer"), j, "h", 1);
  auto& earlyLate = AddProbe(rt.CreateGameObject("early"), j, "e", -1);
  rt.Step(1.0f / 60);

  // Switched off in Update by the killer and on again by the healer in the same walk: its place has
  // passed, so it misses this Update but runs in LateUpdate.
  killer.onUpdate = [&] { victim.SetActive(false); };
  healer.onUpdate = [&] { victim.SetActive(true); };
  j.clear();
  rt.Step(1.0f / 60);
  EXPECT_EQ(j, (Journal{"k", "v.OnDisable", "w.OnDisable", "e", "h", "v.OnEnable", "w.OnEnable", "k.Late", "e.Late",
                        "v.Late", "w.Late", "h.Late"}));

  // Switched off in Update and on again in LateUpdate before its place: only its LateUpdate runs.
  healer.onUpdate = nullptr;
  earlyLate.onLateUpdate = [&] { victim.SetActive(true); };
  j.clear();
  rt.Step(1.0f / 60);
  EXPECT_EQ(j, (Journal{"k", "v.OnDisable", "w.OnDisable", "e", "h", "k.Late", "e.Late", "v.OnEnable", "w.OnEnable",
                        "v.Late", "w.Late", "h.Late"}));

  // Switched on in LateUpdate after its place: nothing of it runs this frame, all of it the next.
  earlyLate.onLateUpdate = nullptr;
  killer.onUpdate = nullptr;
  victim.SetActive(false);
  healer.onLateUpdate = [&] { victim.SetActive(true); };
  j.clear();
  rt.Step(1.0f / 60);
  EXPECT_EQ(j, (Journal{"k", "e", "h", "k.Late", "e.Late", "h.Late", "v.OnEnable", "w.OnEnable"}));
  healer.onLateUpdate = nullptr;
  j.clear();
  rt.Step(1.0f / 60);
  EXPECT_EQ(Updates(j), "kevwh");
}

// A pool that switches hundreds of objects every frame from the middle of the Update walk, among
// pooled components of lower, equal and higher execution order. Each pooled component must run in
// Update exactly when it is live at its place (live before the pool's turn for places before it,
// after the pool's turn for places after it), in (order, creation) order, and in LateUpdate exactly
// when live after the pool's turn.
TEST(PhaseWalkTest, PoolTogglingHundredsPerFrameRunsExactlyTheLiveOnesInOrder) {
  constexpr int kPooled = 600;
  Journal j;
  Runtime rt;
  std::vector<GameObject*> objects;
  // Creation sequences: half the pooled objects before the pool, half after it.
  auto addPooled = [&](int i) {
    auto& go = rt.CreateGameObject("pooled");
    objects.push_back(&go);
    AddProbe(go, j, std::to_string(i), i % 3 - 1);
  };
  for (int i = 0; i < kPooled / 2; ++i) addPooled(i);
  auto& pool = AddProbe(rt.CreateGameObject("pool"), j, "pool");
  for (int i = kPooled / 2; i < kPooled; ++i) addPooled(i);
  rt.Step(1.0f / 60);  // every pooled component starts

  Random random(11);
  std::vector<char> activeBefore(kPooled, 1), activeAfter(kPooled, 1);
  pool.onUpdate = [&] {
    activeBefore = activeAfter;
    for (int n = 0; n < 300; ++n) {
      const int i = random.Range(0, kPooled);
      const bool on = random.Range(0, 2) == 1;
      objects[static_cast<std::size_t>(i)]->SetActive(on);
      activeAfter[static_cast<std::size_t>(i)] = on;
    }
  };
  // Places in the walk: order first (i % 3 - 1), then creation sequence (the pool's is between).
  auto placeOf = [&](int i) { return std::pair(i % 3 - 1, i < kPooled / 2 ? i : i + 1); };
  const std::pair<int, int> poolPlace{0, kPooled / 2};
  std::vector<int> byPlace(kPooled);
  for (int i = 0; i < kPooled; ++i) byPlace[static_cast<std::size_t>(i)] = i;
  std::sort(byPlace.begin(), byPlace.end(), [&](int a, int b) { return placeOf(a) < placeOf(b); });

  for (int frame = 0; frame < 20; ++frame) {
    SCOPED_TRACE(frame);
    j.clear();
    rt.Step(1.0f / 60);
    Journal updates, lates;
    for (const auto& line : j) {
      if (line.find(".On") != std::string::npos) continue;
      (line.ends_with(".Late") ? lates : updates).push_back(line);
    }
    // The walk a phase must make: every place in order, the pool at its own.
    auto expectedWalk = [&](const std::vector<char>& liveBeforePool, const char* suffix) {
      Journal out;
      bool poolDone = false;
      for (int i : byPlace) {
        if (!poolDone && poolPlace < placeOf(i)) {
          out.push_back(std::string("pool") + suffix);
          poolDone = true;
        }
        const auto k = static_cast<std::size_t>(i);
        if (poolDone ? activeAfter[k] : liveBeforePool[k]) out.push_back(std::to_string(i) + suffix);
      }
      return out;
    };
    const Journal expectedUpdates = expectedWalk(activeBefore, "");
    const Journal expectedLates = expectedWalk(activeAfter, ".Late");
    ASSERT_EQ(updates, expectedUpdates);
    ASSERT_EQ(lates, expectedLates);
  }
}

}  // namespace
