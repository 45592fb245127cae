// Trigger physics at scale: N moving spheres on bodies among 500 static triggers on a fixed field,
// one full Runtime step (one fixed step) per iteration. Reports the time per body per step
// ("per_body"), enters found per step and heap allocations per step once warm (must be 0).
// BM_MovingSpheres: solid spheres on dynamic bodies (the triggers look for them).
// BM_TriggerBullets: the spheres are triggers themselves on a layer that ignores itself.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/trigger_field.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"


namespace {

using namespace sr;


struct EnterCounter : Component {
  std::uint64_t* count = nullptr;
  void OnTriggerEnter(Collider&) override { ++*count; }
};

void RunField(benchmark::State& state, bool bulletsAreTriggers) {
  const int bodies = static_cast<int>(state.range(0));
  std::uint64_t enters = 0;
  Runtime rt(7);
  auto& physics = rt.GetOrAddSystem<Physics>();
  physics.IgnoreLayerCollision(bench::kBodyLayer, bench::kBodyLayer);
  Random& rnd = rt.random();

  for (int i = 0; i < bench::kTriggers; ++i) {
    auto& go = rt.CreateGameObject("trigger");
    go.transform().SetLocalPosition({rnd.Range(-bench::kFieldHalfWidth, bench::kFieldHalfWidth), rnd.Range(0.0f, 2.0f),
                                    rnd.Range(0.0f, bench::kFieldLength)});
    if (i % 2 == 0) {
      auto& box = go.AddComponent<BoxCollider>();
      box.SetSize({2.0f, 2.0f, 0.2f});  // a gate
      box.SetIsTrigger(true);
      go.transform().SetEulerAngles({0.0f, rnd.Range(-30.0f, 30.0f), 0.0f});
    } else {
      auto& ball = go.AddComponent<SphereCollider>();
      ball.SetRadius(0.6f);  // a pickup
      ball.SetIsTrigger(true);
    }
    go.AddComponent<EnterCounter>().count = &enters;
  }

  std::vector<Rigidbody*> moving;
  moving.reserve(static_cast<std::size_t>(bodies));
  for (int i = 0; i < bodies; ++i) {
    auto& go = rt.CreateGameObject("sphere");
    go.SetLayer(bench::kBodyLayer);
    go.transform().SetLocalPosition({rnd.Range(-bench::kFieldHalfWidth, bench::kFieldHalfWidth), rnd.Range(0.0f, 2.0f),
                                    rnd.Range(0.0f, bench::kFieldLength)});
    auto& ball = go.AddComponent<SphereCollider>();
    ball.SetRadius(0.1f);
    ball.SetIsTrigger(bulletsAreTriggers);
    auto& rb = go.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.isKinematic = false;
    const float angle = rnd.Range(0.0f, 6.2831853f);
    const float speed = rnd.Range(10.0f, 50.0f);
    rb.velocity = {speed * std::cos(angle), 0.0f, speed * std::sin(angle)};
    moving.push_back(&rb);
  }

  // Each body runs back and forth over a stretch, so the field's density stays the same.
  std::uint64_t frame = 0;
  auto step = [&] {
    rt.Step(0.02f);
    if (++frame % 50 == 0)
      for (Rigidbody* rb : moving) rb->velocity = -rb->velocity;
  };
  for (int i = 0; i < 100; ++i) step();  // warm: buffers grown, every contact seen once

  enters = 0;
  const std::uint64_t allocationsBefore = bench::gAllocations.load();
  for (auto _ : state) step();
  const std::uint64_t allocations = bench::gAllocations.load() - allocationsBefore;

  const double steps = static_cast<double>(state.iterations());
  state.counters["per_body"] =
      benchmark::Counter(static_cast<double>(bodies), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.counters["enters_per_step"] = static_cast<double>(enters) / steps;
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
  state.counters["candidates"] = static_cast<double>(physics.lastStep().candidatePairs);
}

void BM_MovingSpheres(benchmark::State& state) { RunField(state, false); }
void BM_TriggerBullets(benchmark::State& state) { RunField(state, true); }

BENCHMARK(BM_MovingSpheres)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerBullets)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
