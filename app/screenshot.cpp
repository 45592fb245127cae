// `squadrun screenshot --out FILE.png [--frames N]`: N frames of the demo at fixed 1/60 s steps,
// rendered in a hidden window (SDL_VIDEODRIVER=offscreen works without a display), then the last
// frame read back and written as a PNG. The same seed and frame count give the same picture.
#include <cstdio>
#include <exception>

#include "app/commands.h"
#include "content/demo_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "platform/render/frame_capture.h"
#include "platform/render/renderer.h"
#include "platform/sdl_event_pump.h"
#include "platform/sdl_window.h"

namespace sr::app {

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
    Runtime runtime(global.seed);
    SdlEventPump pump(window, runtime);
    content::RegisterDemoScene(runtime, 0);
    runtime.LoadScene(0);
    runtime.Step(0.0f);
    constexpr float kStep = 1.0f / 60.0f;
    const int frames = options.frames < 1 ? 1 : options.frames;
    for (int f = 0; f < frames; ++f) {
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
    std::printf("screenshot: %s, %dx%d after %d frames (%d draw calls, %d mesh instances, %d shadows; %s)\n",
                options.out.c_str(), image.width, image.height, frames, s.drawCalls, s.meshInstances, s.shadowBlobs,
                window.glDescription().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "squadrun: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace sr::app
