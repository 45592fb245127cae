// SdlWindow: the game's window and its OpenGL ES 3.0 context (libepoxy loads the functions).
// Guarantees: portrait 540 x 960 by default, resizable, high-DPI aware (drawableSize() is in real
// pixels), vsync requested; works with SDL_VIDEODRIVER=offscreen (EGL, no display server). If no
// ES 3.0 context can be had it falls back to desktop GL 3.3 core and says so in one log line
// (desktopGl() tells the renderer). Construction throws std::runtime_error with SDL's reason.
// The window, the context and SDL's video subsystem are released in reverse order on destruction.
// At most two frames are ever queued in the driver: Swap waits until the frame before the one it
// presents has been drawn. A swap that does not wait for the display (a hidden or offscreen window,
// vsync off) would otherwise let the driver queue frame after frame, each holding its own binned copy
// of the scene, and memory grows as long as the game submits faster than the rasteriser draws.
#pragma once

#include <glm/glm.hpp>

#include <string>

struct SDL_Window;

namespace sr {

struct WindowOptions {
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool hidden = false;  // tests and screenshots need no visible window
  bool vsync = true;
  std::string title = "squadrun";
};

// Parses "WxH" (e.g. "540x960"); returns false and leaves the options alone when it is malformed.
bool ParseWindowSize(const std::string& text, WindowOptions& options);

class SdlWindow {
 public:
  explicit SdlWindow(const WindowOptions& options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* handle() const { return window_; }
  glm::ivec2 drawableSize() const;  // pixels
  glm::ivec2 windowSize() const;    // window (event) coordinates
  bool desktopGl() const { return desktopGl_; }
  const std::string& glDescription() const { return glDescription_; }

  void Swap();

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool desktopGl_ = false;
  std::string glDescription_;
  void* previousFrame_ = nullptr;  // fence after the frame before the last swap (a GLsync)
  void* glxLibrary_ = nullptr;     // kept loaded so the GL loader's probe for it is answered at once
};

}  // namespace sr
