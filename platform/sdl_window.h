// SdlWindow: the game's window and its OpenGL ES 3.0 context (libepoxy loads the functions).
// Guarantees: portrait 540 x 960 by default, resizable, high-DPI aware (drawableSize() is in real
// pixels), vsync requested; works with SDL_VIDEODRIVER=offscreen (EGL, no display server). If no
// ES 3.0 context can be had it falls back to desktop GL 3.3 core and says so in one log line
// (desktopGl() tells the renderer). Construction throws std::runtime_error with SDL's reason.
// The window, the context and SDL's video subsystem are released in reverse order on destruction.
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
};

}  // namespace sr
