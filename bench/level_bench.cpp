// Whole levels, headless, as the autoplay bot plays them: the real game scene with every manager,
// the squad firing, the screens and the reload. One iteration is one level from Play to the next
// attempt's home screen. Reports how many times faster than real time a level runs (game seconds
// per wall second) and the heap allocations per frame while the squad runs with warm pools.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/audio/silent_audio_backend.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"


namespace {

void BM_HeadlessLevel(benchmark::State& state) {
  sr::Log::SetConsoleEnabled(false);
  sr::MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  const auto library = content::ContentLibrary::Load();
  sr::Runtime rt(7);
  rt.GetOrAddSystem<sr::Audio>().SetBackend(std::make_unique<sr::SilentAudioBackend>());
  content::RegisterScenes(rt, library);
  rt.LoadScene(content::kGameScene);
  content::AutoplayBot bot(rt, 7);

  double gameSeconds = 0.0, wallSeconds = 0.0;
  std::uint64_t runFrames = 0, runAllocations = 0;
  for (auto _ : state) {
    const std::size_t target = bot.results().size() + 1;
    const double gameStart = rt.time().time;
    const auto wallStart = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 60 * 300 && bot.results().size() < target; ++frame) {
      bot.Tick();
      const bool steady = bot.runSeconds() > 3.0f;  // pools warm, squad firing
      const std::uint64_t before = bench::Allocations();
      rt.Step(1.0f / 60.0f);
      if (steady && bot.runUnderWay()) {
        runAllocations += bench::Allocations() - before;
        ++runFrames;
      }
    }
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    gameSeconds += rt.time().time - gameStart;
  }
  state.counters["times_real_time"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0.0;
  state.counters["allocs_per_run_frame"] = runFrames ? static_cast<double>(runAllocations) / runFrames : 0.0;
  state.counters["levels"] = static_cast<double>(bot.results().size());
  game::PP::SetStore(nullptr);
}
BENCHMARK(BM_HeadlessLevel)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
