// SdlWindow. The video subsystem is reference-counted by SDL, so the audio backend and this window
// can init and quit their own parts independently.
#include "platform/sdl_window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "engine/core/log.h"
#include "platform/startup_heap.h"

namespace sr {

bool ParseWindowSize(const std::string& text, WindowOptions& options) {
  // from_chars, not scanf: a side too large for an int is a plain "no", never undefined behaviour.
  int w = 0, h = 0;
  const char* end = text.data() + text.size();
  const auto [x, ecW] = std::from_chars(text.data(), end, w);
  if (ecW != std::errc() || x == end || *x != 'x') return false;
  const auto [tail, ecH] = std::from_chars(x + 1, end, h);
  if (ecH != std::errc() || tail != end || w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  options.width = w;
  options.height = h;
  return true;
}

namespace {

void RequestContext(bool es) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// Mesa's DRI driver keeps a little state that is only freed by the process ending; when SDL's
// shutdown unloads the driver, that block loses its last reference and leak checkers report it
// (against an unnamed module). Pinning the already-loaded driver keeps it resident until exit,
// which is what happens anyway for a game that only closes its window at the end.
void PinLoadedGlDrivers() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// libepoxy finds each GL function the first time it is called, and before each it asks the dynamic
// loader whether the GLX library is loaded (to tell a GLX context from an EGL one). While it is not,
// every question searches the library path and opens the file again, about a hundred times before
// the first frame. With it loaded, the answer is a kept handle. Desktop GL through epoxy loads it
// anyway; a system without it only keeps the slow questions.
void* LoadGlxLibrary() { return dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL); }

}  // namespace

SdlWindow::SdlWindow(const WindowOptions& options) {
  // The driver starts on this thread: its first megabytes come a huge page at a time.
  StartupHeap::Prepare();
  // The finger is the mouse on desktop: keep SDL from inventing the other kind of event.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("SDL video init failed: ") + SDL_GetError());

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;

  for (bool es : {true, false}) {
    RequestContext(es);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) continue;
    context_ = SDL_GL_CreateContext(window_);
    if (context_) {
      desktopGl_ = !es;
      break;
    }
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!window_ || !context_) {
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("cannot open an OpenGL ES 3.0 window: " + why);
  }
  SDL_GL_MakeCurrent(window_, context_);
  PinLoadedGlDrivers();
  glxLibrary_ = LoadGlxLibrary();
  if (options.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
  glDescription_ = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " (" +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " + SDL_GetCurrentVideoDriver() + ")";
  if (desktopGl_) Log::Info("window: no OpenGL ES 3.0 context here, using desktop GL: {}", glDescription_);
}

SdlWindow::~SdlWindow() {
  if (previousFrame_) glDeleteSync(static_cast<GLsync>(previousFrame_));
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (glxLibrary_) dlclose(glxLibrary_);
}

glm::ivec2 SdlWindow::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 SdlWindow::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void SdlWindow::Swap() {
  SDL_GL_SwapWindow(window_);
  if (!previousFrame_) StartupHeap::Settle();  // the first frame is out
  GLsync presented = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (previousFrame_) {
    // Drawn by now in any steady state; the bound only matters when the driver has fallen behind.
    constexpr GLuint64 kOneSecond = 1000000000ull;
    glClientWaitSync(static_cast<GLsync>(previousFrame_), GL_SYNC_FLUSH_COMMANDS_BIT, kOneSecond);
    glDeleteSync(static_cast<GLsync>(previousFrame_));
  }
  previousFrame_ = presented;
}

}  // namespace sr
