// How long the game's start-up spends synthesising every clip (effects and the music loop).
#include <benchmark/benchmark.h>

#include "content/sound_recipes.h"

static void BM_SynthesiseAllClips(benchmark::State& state) {
  std::size_t samples = 0;
  for (auto _ : state) {
    auto clips = content::SoundRecipes::MakeAll();
    // Starts again from zero in each iteration, so the counter reports the samples of one full set
    // of clips, however many iterations run.
    samples = 0;
    for (const auto& [name, clip] : clips) samples += clip->samples.size();
    benchmark::DoNotOptimize(clips);
  }
  state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_SynthesiseAllClips)->Unit(benchmark::kMillisecond);

static void BM_SynthesiseMusic(benchmark::State& state) {
  // Nothing else reads the result, so DoNotOptimize keeps the compiler from treating the timed
  // work as dead.
  for (auto _ : state) benchmark::DoNotOptimize(content::SoundRecipes::Make(content::SoundRecipes::kMusic));
}
BENCHMARK(BM_SynthesiseMusic)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
