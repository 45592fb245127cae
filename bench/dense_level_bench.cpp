// The densest levels: the bench's own (60 enemy insects, 30 breakable blocks, 6 money towers, cash on
// the road, two merge grids (the first fills the squad), gate pairs, wooden walls, the merge gate and
// moving scenery: far denser than any shipped level) and the densest shipped one (the most objects:
// level_15, spinners, blocks, cash and the wall finale), each played headless in the real game scene
// on the fifth level (walls stand from there) with the fire rate, range and squad at their highest.
// One iteration is one run from Play to the finish.
// Reports how many times faster than real time the run plays (game seconds per wall second, and
// per second of this thread's CPU time, which a busy machine does not inflate), the
// heap allocations per running frame once the pools are warm, and how many running frames allocated.
// Under `valgrind --tool=callgrind --collect-atstart=no` only the steady frames are counted, so the
// instructions of a steady frame can be compared across builds whatever the machine's load.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SQUADRUN_COUNT_STEADY_FRAME CALLGRIND_TOGGLE_COLLECT
#else
#define SQUADRUN_COUNT_STEADY_FRAME
#endif

#include "bench/alloc_counter.h"
#include "engine/audio/silent_audio_backend.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "content/content_library.h"
#include "content/game_scene.h"
#include "content/ui/ui_names.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_script.h"
#include "engine/storage/key_value_store.h"
#include "game/combat/bullet_pooler.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"
#include "game/level/grid_area_manager.h"
#include "game/player/character_controller.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// This thread's CPU seconds: on a busy machine the wall clock also counts the time others ran.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
const std::string kBenchLevel = std::string(SQUADRUN_BENCH_DIR) + "/levels/level_dense.json";
const std::string kShippedLevel = std::string(SQUADRUN_BENCH_DIR) + "/../assets/levels/level_15.json";

bool RunEnded() {
  const game::Game_Controller* gc = game::Game_Controller::Instance;
  return gc && gc->gameState != game::GameState::Home && gc->gameState != game::GameState::MissionStart &&
         gc->gameState != game::GameState::WallSmashing;
}

void PlayLevel(benchmark::State& state, const std::string& path) {
  sr::Log::SetConsoleEnabled(false);
  sr::MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  content::ContentLibrary library = content::ContentLibrary::Load();
  const content::LevelFile level = content::ReadLevelFile(path);
  if (level.fallback) {
    state.SkipWithError("the level cannot be read");
    return;
  }
  library.PlayOnly(level);
  sr::Runtime rt(7);
  rt.GetOrAddSystem<sr::Audio>().SetBackend(std::make_unique<sr::SilentAudioBackend>());
  content::RegisterScenes(rt, library);

  double gameSeconds = 0.0, wallSeconds = 0.0, cpuSeconds = 0.0;
  std::uint64_t runFrames = 0, runAllocations = 0, allocatingFrames = 0, maxFlying = 0, maxJoined = 0;
  int finished = 0;
  std::size_t objects = 0, components = 0;
  // A player who has played before: the wallet is stored already, so the first pickup overwrites a
  // value instead of adding the key (the memory store's one first-use allocation).
  store.SetInt(game::PP::PlayerCash_Key, 0);
  for (auto _ : state) {
    // Every run starts from the same progress: the fifth level, the top fire-rate and range rows.
    store.SetInt(game::PP::CurrentLevelNumber_Key, 4);
    store.SetInt(game::PP::CurrentFirerateLevel_Key, 60);
    store.SetInt(game::PP::CurrentRangeLevel_Key, 60);
    rt.LoadScene(content::kGameScene);
    rt.Step(kStep);
    rt.Step(kStep);
    sr::InputScript::Of(rt).Click(rt.time().unscaledTime, content::ui_names::Play);
    const double gameStart = rt.time().time;
    // A level without a merge grid never fills the squad: its steady part starts at Play.
    double fullAt = rt.FindObjectOfType<game::Grid_Area_Manager>(true) ? -1.0 : gameStart;
    objects = rt.objectCount();
    components = 0;
    for (const auto& o : rt.objects()) components += o->components().size();
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    for (int frame = 0; frame < 60 * 120 && !RunEnded(); ++frame) {
      // Steady: the squad is full (the first grid is done) and has fired for a second since.
      const game::Character_Controller* squad = game::Character_Controller::instance;
      if (squad && squad->GeneratedCharacters == 3 && fullAt < 0.0) fullAt = rt.time().time;
      const bool steady = fullAt >= 0.0 && rt.time().time - fullAt > 1.0;
      const std::uint64_t before = bench::Allocations();
      if (steady) SQUADRUN_COUNT_STEADY_FRAME;
      rt.Step(kStep);
      if (steady) SQUADRUN_COUNT_STEADY_FRAME;
      if (steady && !RunEnded()) {
        const std::uint64_t n = bench::Allocations() - before;
        runAllocations += n;
        allocatingFrames += n > 0 ? 1 : 0;
        ++runFrames;
      }
      if (game::Bullet_Pooler* pool = game::Bullet_Pooler::instance) {
        std::uint64_t flying = 0;
        for (std::size_t i = 0; i < pool->BulletCount(); ++i)
          if (sr::GameObject* b = pool->BulletAt(i); b && b->activeSelf()) ++flying;
        maxFlying = std::max(maxFlying, flying);
      }
      if (game::Character_Controller* squad = game::Character_Controller::instance)
        maxJoined = std::max<std::uint64_t>(maxJoined, static_cast<std::uint64_t>(squad->GeneratedCharacters));
    }
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    cpuSeconds += CpuSeconds() - cpuStart;
    gameSeconds += rt.time().time - gameStart;
    // Passed: the new-skin card, or the pass screen of a level that offers none.
    const game::Game_Controller* gc = game::Game_Controller::Instance;
    finished += gc && (gc->gameState == game::GameState::NewSkin || gc->gameState == game::GameState::MissionPass);
  }
  state.counters["times_real_time"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0.0;
  state.counters["times_real_time_cpu"] = cpuSeconds > 0 ? gameSeconds / cpuSeconds : 0.0;
  state.counters["game_s_per_run"] = gameSeconds / static_cast<double>(state.iterations());
  state.counters["allocs_per_run_frame"] = runFrames ? static_cast<double>(runAllocations) / runFrames : 0.0;
  state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
  state.counters["run_frames"] = static_cast<double>(runFrames);
  state.counters["max_bullets_flying"] = static_cast<double>(maxFlying);
  state.counters["max_joined"] = static_cast<double>(maxJoined);
  state.counters["reached_finish"] = finished;
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["components"] = static_cast<double>(components);
  game::PP::SetStore(nullptr);
}
void BM_DenseLevel(benchmark::State& state) { PlayLevel(state, kBenchLevel); }
void BM_DensestShippedLevel(benchmark::State& state) { PlayLevel(state, kShippedLevel); }
BENCHMARK(BM_DenseLevel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DensestShippedLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
