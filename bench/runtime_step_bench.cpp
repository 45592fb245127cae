// What the runtime's frame costs for what it holds but does not run. 200 live components (100 movers
// that steer in FixedUpdate, move their transform in Update and face their heading in LateUpdate) are
// stepped alone, and beside 2000 components of the same kinds that must cost nothing: on inactive
// objects (a warm pool) or disabled on active ones. Both worlds step in turns inside every iteration,
// on this thread's CPU clock, so "ratio" (beside / alone) is taken side by side on a noisy machine;
// "allocs_per_step" counts heap allocations per step once warm (must be 0).
// BM_PoolToggle: the same 200 live components while a pool switches 100 objects off and 100 others
// on every frame, in order or at random; it reports the frame's cost and its allocations (must be 0).
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"

#include <cmath>
#include <ctime>
#include <utility>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/runtime.h"

namespace {

using namespace sr;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLiveObjects = 100;    // two components each: 200 live components
constexpr int kParkedObjects = 1000;  // two components each: 2000 that must not run
constexpr int kStepsPerTurn = 32;

struct Mover : Component {
  glm::vec3 velocity{0.0f, 0.0f, 8.0f};
  void Update() override {
    glm::vec3 p = transform().localPosition + velocity * static_cast<float>(time().deltaTime);
    if (p.z > 200.0f) p.z -= 200.0f;
    transform().SetLocalPosition(p);
  }
};

struct Steering : Component {
  Mover* mover = nullptr;
  float heading = 0.0f;
  void FixedUpdate() override {
    heading += 0.05f;
    mover->velocity.x = 2.0f * std::sin(heading);
  }
  void LateUpdate() override {
    transform().SetLocalRotation(glm::angleAxis(0.2f * std::sin(heading), glm::vec3(0.0f, 1.0f, 0.0f)));
  }
};

GameObject& AddMover(Runtime& rt, int i) {
  auto& go = rt.CreateGameObject("mover");
  go.transform().SetLocalPosition({static_cast<float>(i % 10), 0.0f, static_cast<float>(i % 200)});
  auto& mover = go.AddComponent<Mover>();
  go.AddComponent<Steering>().mover = &mover;
  return go;
}

enum class Parked { None, Inactive, Disabled };

// A world of kLiveObjects movers and, unless `parked` is None, kParkedObjects more that were live
// for a frame (awake and started, as a warm pool's are) and are then switched off. The live ones sit
// among the parked ones in creation order, as spawned objects do among a level's pools.
std::unique_ptr<Runtime> BuildWorld(Parked parked) {
  auto rt = std::make_unique<Runtime>(3);
  std::vector<GameObject*> off;
  const int parkedPerLive = parked == Parked::None ? 0 : kParkedObjects / kLiveObjects;
  for (int i = 0; i < kLiveObjects; ++i) {
    for (int k = 0; k < parkedPerLive; ++k) off.push_back(&AddMover(*rt, i * 11 + k));
    AddMover(*rt, i * 11 + 10);
  }
  rt->Step(kFrame);
  for (GameObject* go : off) {
    if (parked == Parked::Inactive) {
      go->SetActive(false);
    } else {
      for (const auto& c : go->components()) c->SetEnabled(false);
    }
  }
  for (int i = 0; i < 120; ++i) rt->Step(kFrame);  // warm
  return rt;
}

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double TimedSteps(Runtime& rt) {
  const double start = ThreadSeconds();
  for (int i = 0; i < kStepsPerTurn; ++i) rt.Step(kFrame);
  return ThreadSeconds() - start;
}

void RunBeside(benchmark::State& state, Parked parked) {
  auto alone = BuildWorld(Parked::None);
  auto beside = BuildWorld(parked);
  double aloneSeconds = 0.0, besideSeconds = 0.0;
  std::uint64_t allocations = 0, steps = 0;
  bool besideFirst = false;
  for (auto _ : state) {
    // Turns swap every iteration, so neither world always runs on the other's warm cache.
    const std::uint64_t before = bench::Allocations();
    if (besideFirst) {
      besideSeconds += TimedSteps(*beside);
      aloneSeconds += TimedSteps(*alone);
    } else {
      aloneSeconds += TimedSteps(*alone);
      besideSeconds += TimedSteps(*beside);
    }
    allocations += bench::Allocations() - before;
    steps += 2 * kStepsPerTurn;
    besideFirst = !besideFirst;
  }
  const double perWorldSteps = static_cast<double>(state.iterations()) * kStepsPerTurn;
  state.counters["alone_us"] = 1e6 * aloneSeconds / perWorldSteps;
  state.counters["beside_us"] = 1e6 * besideSeconds / perWorldSteps;
  state.counters["ratio"] = aloneSeconds > 0.0 ? besideSeconds / aloneSeconds : 0.0;
  state.counters["allocs_per_step"] = steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
}

void BM_BesideInactive(benchmark::State& state) { RunBeside(state, Parked::Inactive); }
void BM_BesideDisabled(benchmark::State& state) { RunBeside(state, Parked::Disabled); }
BENCHMARK(BM_BesideInactive)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BesideDisabled)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PoolToggle(benchmark::State& state) {
  // kLiveObjects + kParkedObjects movers, kLiveObjects of them active. Every frame kLiveObjects go
  // back to the pool and as many come out of it: in order (range 0: the oldest go, the next ones
  // come, as a round-robin pool hands them out) or at random (range 1).
  const bool atRandom = state.range(0) == 1;
  Runtime rt(3);
  constexpr int kAll = kLiveObjects + kParkedObjects;
  std::vector<GameObject*> live, parked;
  for (int i = 0; i < kAll; ++i) (i < kLiveObjects ? live : parked).push_back(&AddMover(rt, i));
  rt.Step(kFrame);
  for (GameObject* go : parked) go->SetActive(false);
  Random pick(9);
  std::size_t head = 0;  // in order: live holds a window of the ring live + parked
  auto frame = [&] {
    // Constant-time bookkeeping that allocates nothing, so the frame's cost is the runtime's.
    for (std::size_t k = 0; k < static_cast<std::size_t>(kLiveObjects); ++k) {
      if (atRandom) {
        const auto i = static_cast<std::size_t>(pick.Range(0, kLiveObjects));
        const auto j = static_cast<std::size_t>(pick.Range(0, kParkedObjects));
        live[i]->SetActive(false);
        parked[j]->SetActive(true);
        std::swap(live[i], parked[j]);
      } else {
        // The oldest live one goes back; the one parked longest comes out.
        const std::size_t i = (head + k) % kLiveObjects;
        const std::size_t j = (head + k) % kParkedObjects;
        live[i]->SetActive(false);
        parked[j]->SetActive(true);
        std::swap(live[i], parked[j]);
      }
    }
    head += kLiveObjects;
    rt.Step(kFrame);
  };
  for (int i = 0; i < 3 * kAll / kLiveObjects; ++i) frame();  // warm
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::Allocations();
    frame();
    allocations += bench::Allocations() - before;
  }
  state.counters["allocs_per_frame"] =
      state.iterations() ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_PoolToggle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
