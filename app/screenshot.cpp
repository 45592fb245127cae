// `squadrun screenshot --out FILE.png [--scene home|shop|settings|run|skin|pass|coins] [--frames N]
// [--level FILE] [--at SECONDS]`: plays the game (or one level file as every level) headless at fixed
// 1/60 s steps up to the asked-for moment (the bot presses the buttons), draws the last N frames in a
// hidden window (SDL_VIDEODRIVER=offscreen works without a display) and writes the final frame as a
// PNG. Progress lives in memory unless --data-dir is given; the same seed gives the
// same picture.
#include <cstdio>
#include <exception>
#include <algorithm>
#include <functional>

#include "app/commands.h"
#include "app/game_session.h"
#include "content/autoplay_bot.h"
#include "content/ui/ui_names.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_script.h"
#include "game/core/pp.h"
#include "game/core/game_controller.h"
#include "platform/render/frame_capture.h"
#include "platform/render/renderer.h"
#include "platform/sdl_event_pump.h"
#include "platform/sdl_window.h"

namespace sr::app {

namespace {

constexpr float kStep = 1.0f / 60.0f;

// True once the scene shows the asked-for moment.
std::function<bool()> MomentReached(Runtime& rt, const content::AutoplayBot& bot, const std::string& scene,
                                    float runSeconds) {
  if (scene == "run") return [&bot, runSeconds] { return bot.runSeconds() > runSeconds; };
  if (scene == "skin") return [&rt] { return rt.Find(content::ui_names::TakeSkin) != nullptr; };
  if (scene == "coins") {
    return [&rt] {  // the reward taken: the coins have just set off
      GameObject* coins = rt.Find(content::ui_names::RewardImages);
      return coins != nullptr && coins->transform().childCount() > 0;
    };
  }
  if (scene == "settings") return [&rt] { return rt.Find(content::ui_names::PanelSettings) != nullptr; };
  if (scene == "pass") {
    return [&rt] {
      GameObject* claim = rt.Find(content::ui_names::Claim);
      return claim != nullptr && rt.Find(content::ui_names::NoThanks) != nullptr;
    };
  }
  return [&rt] {  // home and shop: the game scene has loaded and its home panel has settled
    return game::Game_Controller::Instance != nullptr && rt.Find(content::ui_names::Play) != nullptr &&
           rt.time().timeSinceLevelLoad > 0.8f;
  };
}

}  // namespace

int RunScreenshot(const GlobalOptions& global, const ScreenshotOptions& options) {
  WindowOptions wo;
  if (!ParseWindowSize(global.window, wo)) {
    std::fprintf(stderr, "squadrun: --window wants WxH, e.g. 540x960 (got '%s')\n", global.window.c_str());
    return 2;
  }
  wo.hidden = true;
  wo.vsync = false;
  try {
    SdlWindow window(wo);
    gl::Renderer renderer(window.desktopGl());
    GameSession session(global, /*throwaway=*/true);
    Runtime& runtime = session.runtime();
    SdlEventPump pump(window, runtime);
    int frames = options.frames < 1 ? 1 : options.frames;
    if (options.scene == "coins") frames = std::min(frames, 20);  // a third of a second in: mid-flight
    if (!options.level.empty() && !session.PlayOnly(options.level)) return 1;
    if (options.scene == "shop") {
      // A player with cash to spend whose power upgrade has reached the first skin's cap.
      session.store().SetInt(game::PP::PlayerCash_Key, 1000);
      session.store().SetInt(game::PP::CurrentPowerLevel_Key, 3);
      session.store().SetInt(game::PP::CurrentFirerateLevel_Key, 1);
    }
    session.Begin();
    content::AutoplayBot bot(runtime, global.seed);
    bot.buyUpgrades = false;
    auto reached = MomentReached(runtime, bot, options.scene, options.runSeconds);
    // Step without drawing until the moment (the renderer reads the scene; it never changes it),
    // then draw a few frames so camera blends and trails have settled.
    int guard = 60 * 180;
    // At home nobody has touched anything yet; the settings are opened by their gear.
    const bool botPlays = options.scene != "home" && options.scene != "shop" && options.scene != "settings";
    bool gearPressed = false;
    while (!reached() && guard-- > 0) {
      if (botPlays) bot.Tick();
      if (options.scene == "settings" && !gearPressed && runtime.Find(content::ui_names::SettingsGear) &&
          runtime.time().timeSinceLevelLoad > 0.5f) {
        gearPressed = true;
        InputScript::Of(runtime).Click(runtime.time().unscaledTime, content::ui_names::SettingsGear);
      }
      runtime.Step(kStep);
    }
    if (guard <= 0) {
      std::fprintf(stderr, "squadrun: the game never reached the '%s' moment\n", options.scene.c_str());
      return 1;
    }
    for (int f = 0; f < frames; ++f) {
      if (options.scene == "run") bot.Tick();  // keep steering; press nothing on the screens
      runtime.Step(kStep);
      renderer.Render(runtime, window.drawableSize(), kStep);
      if (f + 1 < frames) window.Swap();
    }
    const gl::CapturedImage image = gl::CaptureFramebuffer(window.drawableSize());
    if (!gl::WritePng(options.out, image)) {
      std::fprintf(stderr, "squadrun: cannot write %s\n", options.out.c_str());
      return 1;
    }
    const auto& s = renderer.stats();
    std::printf("screenshot: %s (%s), %dx%d (%d draw calls, %d mesh instances, %d shadows; %s)\n",
                options.out.c_str(), options.scene.c_str(), image.width, image.height, s.drawCalls, s.meshInstances,
                s.shadowBlobs, window.glDescription().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "squadrun: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace sr::app
