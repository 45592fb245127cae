// What the autoplay bot costs beside the game it plays: the real game scene played headless level
// after level, with this thread's CPU time of every bot Tick and of every runtime Step summed apart.
// One iteration is one level from Play to the next attempt's home screen. Reports the bot's and the
// game's microseconds per frame and their ratio (bot / game); the bot should stay under a tenth.
// The bot's part of the step (its watch, which reads the fights after the physics steps) is timed by
// two markers around it and moved from the game's figure to the bot's. The splits are read on the
// monotonic clock (about 30 ns a reading here; the thread's CPU clock is a system call of about a
// microsecond, as much as a Tick, so taking its cost off left a figure of the same size as the noise):
// every frame also times an empty interval, and the median of those is taken off every figure for
// every reading inside it. The thread's CPU time of the whole loop is read once per level; the splits are scaled by
// it over the loop's wall time, so time the thread spent waiting for a core is not counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/audio/audio.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/storage/key_value_store.h"
#include "game/core/pp.h"

namespace {

double ClockSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
// This thread's CPU seconds: a busy machine does not inflate them, but a reading is a system call.
double CpuSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }
// Wall seconds, read without a system call: cheap enough to split a frame.
double WallSeconds() { return ClockSeconds(CLOCK_MONOTONIC); }

// Put just before and just after the bot's own system: the first notes the time at each fixed step,
// the second adds what passed since to `seconds`.
struct Marker : sr::RuntimeSystem {
  Marker(double& start, double* seconds, std::uint64_t* steps) : start(start), seconds(seconds), steps(steps) {}
  void FixedStep(sr::Runtime&, float) override {
    if (!seconds) {
      start = WallSeconds();
      return;
    }
    *seconds += WallSeconds() - start;
    ++*steps;
  }
  double& start;
  double* seconds;
  std::uint64_t* steps;
};

void BM_BotShare(benchmark::State& state) {
  sr::Log::SetConsoleEnabled(false);
  sr::MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  const auto library = content::ContentLibrary::Load();
  sr::Runtime rt(7);
  rt.GetOrAddSystem<sr::Audio>().SetBackend(std::make_unique<sr::SilentAudioBackend>());
  content::RegisterScenes(rt, library);
  rt.LoadScene(content::kGameScene);
  double markedAt = 0.0, watchSeconds = 0.0;
  std::uint64_t watchSteps = 0;
  rt.GetOrAddSystem<sr::Physics>();  // the bot's system goes after it; it must not fall between the markers
  rt.AddSystem<Marker>(markedAt, nullptr, nullptr);
  content::AutoplayBot bot(rt, 7);
  rt.AddSystem<Marker>(markedAt, &watchSeconds, &watchSteps);

  // Each interval between two readings holds the cost of one reading, the empty one included. A
  // reading's cost is the median empty interval: a wait for a core that falls into one of them says
  // nothing of the clock.
  std::vector<double> empties;
  empties.reserve(4 * 60 * 300);
  double botSeconds = 0.0, gameSeconds = 0.0;
  double loopCpu = 0.0, loopWall = 0.0;  // of the levels' loops, readings included
  std::uint64_t frames = 0;
  for (auto _ : state) {
    const std::size_t target = bot.results().size() + 1;
    const double cpu0 = CpuSeconds(), wall0 = WallSeconds();
    for (int frame = 0; frame < 60 * 300 && bot.results().size() < target; ++frame) {
      const double t0 = WallSeconds();
      const double t1 = WallSeconds();
      bot.Tick();
      const double t2 = WallSeconds();
      rt.Step(1.0f / 60.0f);
      const double t3 = WallSeconds();
      empties.push_back(t1 - t0);
      botSeconds += t2 - t1;
      gameSeconds += t3 - t2;
      ++frames;
    }
    loopWall += WallSeconds() - wall0;
    loopCpu += CpuSeconds() - cpu0;
  }
  const double n = frames ? static_cast<double>(frames) : 1.0;
  // Wall seconds to this thread's CPU seconds: a wait for a core falls into a split in proportion
  // to its length, so scaling every split alike takes it off without favouring either side.
  const double toCpu = loopWall > 0.0 ? std::min(loopCpu / loopWall, 1.0) : 1.0;
  std::nth_element(empties.begin(), empties.begin() + static_cast<std::ptrdiff_t>(empties.size() / 2), empties.end());
  const double clock = empties.empty() ? 0.0 : empties[empties.size() / 2];  // one reading
  const double clockSeconds = clock * n;
  // The markers' span holds the watch and one reading; the step holds the watch and two readings
  // per fixed step, and its own closing reading.
  const double watch = std::max(watchSeconds - static_cast<double>(watchSteps) * clock, 0.0);
  const double botEach = (std::max(botSeconds - clockSeconds, 0.0) + watch) / n;
  const double gameEach =
      std::max(gameSeconds - clockSeconds - watchSeconds - static_cast<double>(watchSteps) * clock, 0.0) / n;
  state.counters["bot_us_per_frame"] = 1e6 * toCpu * botEach;
  state.counters["bot_watch_us_per_frame"] = 1e6 * toCpu * watch / n;
  state.counters["game_us_per_frame"] = 1e6 * toCpu * gameEach;
  state.counters["clock_us_per_reading"] = 1e6 * clock;
  state.counters["cpu_over_wall"] = toCpu;
  state.counters["bot_over_game"] = gameEach > 0 ? botEach / gameEach : 0.0;
  state.counters["levels"] = static_cast<double>(bot.results().size());
  game::PP::SetStore(nullptr);
}
BENCHMARK(BM_BotShare)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
