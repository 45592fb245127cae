// Memory of a window session: the real game scene played by the bot from its splash screen, drawn
// and swapped in a hidden 540x960 window (SDL_VIDEODRIVER=offscreen unless the caller chose a driver)
// frame after frame with vsync off, so the game submits as fast as the machine goes, the hardest case
// for frames queued in the driver. The resident set is read after the first frame, after frame 1200
// (twenty seconds in: the bot has played into its first levels, so the driver has met the heaviest
// frames and its pools have grown to them; a frame handed over in two parts keeps more of them) and
// after frame 3600; a session that holds steady grows by no more than a few megabytes between the
// last two, whatever the speed of the rasteriser.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "game/core/pp.h"
#include "platform/render/renderer.h"
#include "platform/sdl_window.h"

namespace {

using namespace sr;

// A field of /proc/self/status, in MiB ("VmRSS", "VmHWM").
double StatusMiB(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0.0;
  char line[256];
  long kib = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kib = std::atol(line + n + 1);
  std::fclose(f);
  return static_cast<double>(kib) / 1024.0;
}

constexpr int kSettledFrame = 1200;
constexpr int kLastFrame = 3600;

void BM_WindowSessionMemory(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Log::SetConsoleEnabled(false);
  WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  SdlWindow window(o);
  gl::Renderer renderer(window.desktopGl());
  MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  const content::ContentLibrary library = content::ContentLibrary::Load();
  double first = 0.0, settled = 0.0, last = 0.0;
  {
    Runtime rt(7);
    content::RegisterScenes(rt, library);
    rt.LoadScene(content::kSplashScene);
    content::AutoplayBot bot(rt, 7);
    bot.buyUpgrades = false;
    for (auto _ : state) {
      for (int frame = 1; frame <= kLastFrame; ++frame) {
        bot.Tick();
        rt.Step(1.0f / 60.0f);
        renderer.Render(rt, window.drawableSize(), 1.0f / 60.0f);
        window.Swap();
        if (frame == 1) first = StatusMiB("VmRSS");
        if (frame == kSettledFrame) settled = StatusMiB("VmRSS");
      }
      last = StatusMiB("VmRSS");
    }
  }
  game::PP::SetStore(nullptr);
  state.counters["rss_frame1_mib"] = first;
  state.counters["rss_settled_mib"] = settled;
  state.counters["rss_last_mib"] = last;
  state.counters["growth_mib"] = last - settled;
  state.counters["peak_rss_mib"] = StatusMiB("VmHWM");
}
BENCHMARK(BM_WindowSessionMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
