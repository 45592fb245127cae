// How long the game's start-up spends synthesising every clip (effects and the music loop).
#include <benchmark/benchmark.h>

#include "engine/audio/clip_synth.h"

// Times building the full clip set, then the music clip alone, so the two costs can be compared.
static void BM_SynthesiseAllClips(benchmark::State& state) {
  std::size_t samples = 0;
  for (auto _ : state) {
    auto clips = sr::ClipSynth::MakeAll();
    // Reset on each pass, so the counter reports one set's samples, not a sum over iterations.
    samples = 0;
    for (const auto& [name, clip] : clips) samples += clip->samples.size();
    benchmark::DoNotOptimize(clips);
  }
  state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_SynthesiseAllClips)->Unit(benchmark::kMillisecond);

static void BM_SynthesiseMusic(benchmark::State& state) {
  // Without DoNotOptimize the compiler could drop the unused result.
  for (auto _ : state) benchmark::DoNotOptimize(sr::ClipSynth::Make(sr::ClipSynth::kMusic));
}
BENCHMARK(BM_SynthesiseMusic)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
