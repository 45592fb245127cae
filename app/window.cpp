// `squadrun` with no subcommand: the game in a window: the splash, then the game scene, with sound
// and controller rumble where the machine has them. The frame is: drain SDL's events into Input,
// Step the runtime by the real time since the last frame (capped so a stall never fast-forwards the
// game), render, swap. F5 reloads the level files between two frames. Progress is flushed when the window closes.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/commands.h"
#include "app/game_session.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/haptics/haptics.h"
#include "platform/render/renderer.h"
#include "platform/sdl_audio_backend.h"
#include "platform/sdl_event_pump.h"
#include "platform/sdl_haptics.h"
#include "platform/sdl_window.h"

namespace sr::app {

int RunWindow(const GlobalOptions& global) {
  WindowOptions wo;
  if (!ParseWindowSize(global.window, wo)) {
    std::fprintf(stderr, "squadrun: --window wants WxH, e.g. 540x960 (got '%s')\n", global.window.c_str());
    return 2;
  }
  wo.fullscreen = global.fullscreen;
  try {
    GameSession::Startup startup = GameSession::Start(global);
    SdlWindow window(wo);
    Log::Info("window: {}", window.glDescription());
    gl::Renderer renderer(window.desktopGl(), startup.assets.get());
    const std::unique_ptr<GameSession> made = startup.session.get();
    GameSession& session = *made;
    Runtime& runtime = session.runtime();
    runtime.GetOrAddSystem<Audio>().SetBackend(CreateSdlAudioBackend());
    runtime.GetOrAddSystem<Haptics>().SetDevice(std::make_unique<SdlHaptics>());
    SdlEventPump pump(window, runtime);
    session.Begin();
    runtime.Step(0.0f);
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (pump.Pump()) {
      const Uint64 now = SDL_GetPerformanceCounter();
      const float dt = std::min(static_cast<float>(static_cast<double>(now - last) / freq), 0.1f);
      last = now;
      if (pump.TakeReloadRequest()) session.ReloadLevels();
      runtime.Step(dt);
      renderer.Render(runtime, window.drawableSize(), dt);
      window.Swap();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "squadrun: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace sr::app
