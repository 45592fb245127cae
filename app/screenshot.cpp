// `squadrun screenshot --out FILE.png [--scene home|shop|settings|run|skin|pass|coins|
// consent|privacy|banner|interstitial|rewarded|appopen] [--frames N]
// [--level FILE] [--at SECONDS]`: plays the game (or one level file as every level) headless at fixed
// 1/60 s steps up to the asked-for moment (the bot presses the buttons), draws the last N frames in a
// hidden window (SDL_VIDEODRIVER=offscreen works without a display) and writes the final frame as a
// PNG. Progress lives in memory unless --data-dir is given; the same seed gives the
// same picture. The playing runs on a worker while the window opens; once the picture and the
// session's last writes are on disk the process ends without tearing the driver down.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/commands.h"
#include "app/game_session.h"
#include "content/autoplay_bot.h"
#include "content/ui/ui_names.h"
#include "engine/core/log.h"
#include "engine/core/app_events.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/services/overlay_names.h"
#include "engine/services/services.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"
#include "platform/services/builtin_consent.h"
#include "platform/render/frame_capture.h"
#include "platform/render/renderer.h"
#include "platform/sdl_event_pump.h"
#include "platform/sdl_window.h"

namespace sr::app {

namespace {


bool IsServiceScene(const std::string& scene) {
  return scene == "consent" || scene == "privacy" || scene == "banner" || scene == "interstitial" || scene == "rewarded" ||
         scene == "appopen";
}

bool HomeSettled(Runtime& rt) {
  return game::Game_Controller::Instance != nullptr && rt.Find(content::ui_names::Play) != nullptr &&
         rt.time().timeSinceLevelLoad > 0.8f;
}

// The moments of the service scenes: the game plays (or is steered) to where the ad or dialog is up,
// and a little longer where a countdown should be seen running.
std::function<bool()> ServiceMoment(Runtime& rt, const std::string& scene) {
  auto since = std::make_shared<double>(-1.0);
  // True once `present` has held for `seconds` of real time.
  auto heldFor = [&rt, since](bool present, float seconds) {
    if (!present) return false;
    if (*since < 0.0) *since = rt.time().unscaledTime;
    return rt.time().unscaledTime - *since >= seconds;
  };
  if (scene == "consent")
    return [&rt] { return HomeSettled(rt) && rt.Find(overlay_names::ConsentAgree) != nullptr; };
  if (scene == "privacy") {
    // The settings' privacy entry, after an earlier answer: the same dialog, with that answer shown.
    auto step = std::make_shared<int>(0);
    return [&rt, step] {
      if (*step == 0 && HomeSettled(rt)) {
        InputScript::Of(rt).Click(rt.time().unscaledTime, content::ui_names::SettingsGear);
        *step = 1;
      } else if (*step == 1 && rt.Find(content::ui_names::SettingsPrivacy) && rt.time().timeSinceLevelLoad > 1.6f) {
        InputScript::Of(rt).Click(rt.time().unscaledTime, content::ui_names::SettingsPrivacy);
        *step = 2;
      }
      return *step == 2 && rt.Find(overlay_names::ConsentAgree) != nullptr;
    };
  }
  if (scene == "banner")
    return [&rt] { return HomeSettled(rt) && rt.Find(overlay_names::AdBanner) != nullptr; };
  if (scene == "interstitial") return [&rt, heldFor] { return heldFor(rt.Find("Ad_Interstitial") != nullptr, 1.2f); };
  if (scene == "rewarded") {
    auto clicked = std::make_shared<bool>(false);
    return [&rt, heldFor, clicked] {
      if (!*clicked && rt.Find(content::ui_names::Claim) && rt.Find(content::ui_names::NoThanks)) {
        InputScript::Of(rt).Click(rt.time().unscaledTime, content::ui_names::Claim);
        *clicked = true;
      }
      return heldFor(rt.Find("Ad_Rewarded") != nullptr, 2.6f);
    };
  }
  // appopen: at home the app goes to the background and comes back.
  auto phase = std::make_shared<int>(0);
  return [&rt, heldFor, phase] {
    if (*phase == 0 && HomeSettled(rt) && rt.time().timeSinceLevelLoad > 2.0f) {
      rt.GetOrAddSystem<AppEvents>().SetPaused(true);
      *phase = 1;
    } else if (*phase == 1) {
      rt.GetOrAddSystem<AppEvents>().SetPaused(false);
      *phase = 2;
    }
    return heldFor(rt.Find("Ad_AppOpen") != nullptr, 0.6f);
  };
}

// True once the scene shows the asked-for moment.
std::function<bool()> MomentReached(Runtime& rt, const content::AutoplayBot& bot, const std::string& scene,
                                    float runSeconds) {
  if (IsServiceScene(scene)) return ServiceMoment(rt, scene);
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

// The game played up to the asked-for moment, ready for its frames to be drawn.
struct Moment {
  std::unique_ptr<GameSession> session;
  std::optional<content::AutoplayBot> bot;
  int status = 0;  // non-zero: the exit status of a run that cannot be pictured (said why already)
};

// Plays without drawing until the moment (the renderer reads the scene; it never changes it), on the
// screen size the window is asked for.
std::unique_ptr<Moment> PlayToMoment(std::unique_ptr<GameSession> made, const GlobalOptions& global,
                                     const ScreenshotOptions& options, const WindowOptions& wo) {
  auto moment = std::make_unique<Moment>();
  moment->session = std::move(made);
  GameSession& session = *moment->session;
  if (IsServiceScene(options.scene) && options.scene != "consent") {
    // Answered before: the dialog stays away.
    if (auto* consent = dynamic_cast<BuiltInConsent*>(session.runtime().GetOrAddSystem<Services>().consent()))
      consent->Answer(true);
  }
  // The interstitial comes after the third level: start on it.
  if (options.scene == "interstitial") session.store().SetInt(game::PP::CurrentLevelNumber_Key, 2);
  Runtime& runtime = session.runtime();
  runtime.GetOrAddSystem<Input>().SetScreenSize(wo.width, wo.height);
  if (!options.level.empty() && !session.PlayOnly(options.level)) {
    moment->status = 1;
    return moment;
  }
  if (options.scene == "shop") {
    // A player with cash to spend whose power upgrade has reached the first skin's cap.
    session.store().SetInt(game::PP::PlayerCash_Key, 1000);
    session.store().SetInt(game::PP::CurrentPowerLevel_Key, 3);
    session.store().SetInt(game::PP::CurrentFirerateLevel_Key, 1);
  }
  session.Begin();
  content::AutoplayBot& bot = moment->bot.emplace(runtime, global.seed);
  bot.buyUpgrades = false;
  const auto reached = MomentReached(runtime, bot, options.scene, options.runSeconds);
  int guard = 60 * 180;
  // At home nobody has touched anything yet; the settings are opened by their gear.
  // The service scenes at home wait too; the rewarded scene presses Claim itself.
  const bool botPlays = options.scene != "home" && options.scene != "shop" && options.scene != "settings" &&
                        options.scene != "consent" && options.scene != "privacy" && options.scene != "banner" &&
                        options.scene != "appopen";
  bool gearPressed = false;
  while (!reached() && guard-- > 0) {
    const bool atPass = runtime.Find(content::ui_names::Claim) != nullptr;
    if (botPlays && !(options.scene == "rewarded" && atPass)) bot.Tick();
    if (options.scene == "settings" && !gearPressed && runtime.Find(content::ui_names::SettingsGear) &&
        runtime.time().timeSinceLevelLoad > 0.5f) {
      gearPressed = true;
      InputScript::Of(runtime).Click(runtime.time().unscaledTime, content::ui_names::SettingsGear);
    }
    runtime.Step(kFrameStep);
  }
  if (guard <= 0) {
    std::fprintf(stderr, "squadrun: the game never reached the '%s' moment\n", options.scene.c_str());
    moment->status = 1;
  }
  return moment;
}

// Ends the process once the picture and the session's last writes are on disk, without closing the
// renderer, the window and the driver one object at a time: the system takes all of that back at
// once, while the orderly teardown (a few dozen driver threads, compiled shaders, every library's
// destructors) takes about as long as a frame. Under the address sanitizer the leak check runs
// first: what is still open is reachable from here, so only memory already lost is reported.
[[noreturn]] void EndWithoutTeardown() {
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
  std::_Exit(0);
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
    // The service scenes run the built-in providers with instant, certain loads, so the same seed
    // gives the same picture.
    GlobalOptions withAds = global;
    if (IsServiceScene(options.scene)) {
      withAds.ads = "on";
      withAds.adLoadSeconds = 0.0f;
      withAds.adFailRate = 0.0f;
    }
    GameSession::Startup startup = GameSession::Start(withAds, /*throwaway=*/true);
    // The game plays to the moment on a worker while the window and the renderer open here; the
    // runtime is only touched again once it is handed back.
    std::future<std::unique_ptr<Moment>> playing =
        std::async(std::launch::async, [&startup, &withAds, &options, wo] {
          return PlayToMoment(startup.session.get(), withAds, options, wo);
        });
    std::thread closing;  // joined last, after the window has closed
    struct Join {
      std::thread& t;
      ~Join() {
        if (t.joinable()) t.join();
      }
    } join{closing};
    SdlWindow window(wo);
    gl::Renderer renderer(window.desktopGl(), startup.assets.get());
    std::unique_ptr<Moment> moment = playing.get();
    if (moment->status != 0) return moment->status;
    Runtime& runtime = moment->session->runtime();
    std::optional<SdlEventPump> pump(std::in_place, window, runtime);
    int frames = options.frames < 1 ? 1 : options.frames;
    if (options.scene == "coins") frames = std::min(frames, 20);  // a third of a second in: mid-flight
    // A few frames drawn at the moment, so camera blends and trails have settled.
    for (int f = 0; f < frames; ++f) {
      if (options.scene == "run") moment->bot->Tick();  // keep steering; press nothing on the screens
      runtime.Step(kFrameStep);
      renderer.Render(runtime, window.drawableSize(), kFrameStep);
      if (f + 1 < frames) window.Swap();
    }
    // The last frame is submitted and the renderer reads the scene no more: the session's last
    // writes (progress, analytics) reach the disk on a worker while the picture is read back and
    // written.
    moment->bot.reset();
    pump.reset();
    closing = std::thread([done = std::move(moment->session)]() mutable { done.reset(); });
    const gl::CapturedImage image = gl::CaptureFramebuffer(window.drawableSize());
    if (!gl::WritePng(options.out, image, gl::PngRows::Stored)) {
      std::fprintf(stderr, "squadrun: cannot write %s\n", options.out.c_str());
      return 1;
    }
    const auto& s = renderer.stats();
    std::printf("screenshot: %s (%s), %dx%d (%d draw calls, %d mesh instances, %d shadows; %s)\n",
                options.out.c_str(), options.scene.c_str(), image.width, image.height, s.drawCalls, s.meshInstances,
                s.shadowBlobs, window.glDescription().c_str());
    std::fflush(stdout);  // the picture is on disk: whoever reads this line may use it now
    closing.join();
    EndWithoutTeardown();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "squadrun: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace sr::app
