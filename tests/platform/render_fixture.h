// A hidden offscreen window (SDL_VIDEODRIVER=offscreen in ctest) shared by the render tests of one
// suite, a fresh Renderer per test, and small helpers to read the picture the way a player sees it.
#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <memory>
#include <set>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "platform/render/frame_capture.h"
#include "platform/render/renderer.h"
#include "platform/sdl_window.h"

namespace sr::test {

// Pure colours that are easy to find in a captured picture.
inline constexpr glm::vec3 kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

class RenderFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    window_ = std::make_unique<SdlWindow>(o);
  }
  static void TearDownTestSuite() { window_.reset(); }
  void SetUp() override { renderer = std::make_unique<gl::Renderer>(window_->desktopGl()); }
  void TearDown() override { renderer.reset(); }

  SdlWindow& window() { return *window_; }
  glm::ivec2 size() const { return window_->drawableSize(); }

  // Steps and renders `frames` frames at 1/60 s, then reads the last one back.
  gl::CapturedImage Frames(Runtime& rt, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      rt.Step(1.0f / 60.0f);
      renderer->Render(rt, size(), 1.0f / 60.0f);
    }
    return gl::CaptureFramebuffer(size());
  }

  // A fixed camera behind the origin looking along +Z, slightly from above.
  static GameObject& AddCamera(Runtime& rt, glm::vec3 position = {0.0f, 2.0f, -10.0f}, glm::vec3 target = {0.0f, 0.0f, 0.0f}) {
    GameObject& cam = rt.CreateGameObject("Camera");
    cam.transform().SetLocalPosition(position);
    cam.transform().LookAt(target);
    cam.AddComponent<Camera>();
    return cam;
  }
  static MeshRenderer& AddMesh(Runtime& rt, MeshKind mesh, glm::vec3 position, glm::vec4 color, glm::vec3 scale = glm::vec3(1.0f),
                               bool lit = false) {
    GameObject& go = rt.CreateGameObject("Mesh");
    go.transform().SetLocalPosition(position);
    go.transform().SetLocalScale(scale);
    auto& mr = go.AddComponent<MeshRenderer>();
    mr.mesh = mesh;
    mr.SetSharedMaterial(MakeMaterial(color));
    mr.sharedMaterial()->lit = lit;
    return mr;
  }

  std::unique_ptr<gl::Renderer> renderer;

 private:
  static inline std::unique_ptr<SdlWindow> window_;
};

// Pixel predicates on a captured image (x right, y from the top).
inline bool Near(const std::uint8_t* p, glm::vec3 rgb, int tol = 40) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(static_cast<int>(p[k]) - static_cast<int>(rgb[k] * 255.0f)) > tol) return false;
  return true;
}

struct Blob {
  int count = 0;
  glm::vec2 mean{0.0f};  // x right, y from the top
};

template <class Pred>
Blob FindPixels(const gl::CapturedImage& img, Pred pred, glm::ivec2 from = {0, 0}, glm::ivec2 to = {-1, -1}) {
  if (to.x < 0) to = {img.width, img.height};
  Blob b;
  glm::vec2 sum(0.0f);
  for (int y = std::max(from.y, 0); y < std::min(to.y, img.height); ++y)
    for (int x = std::max(from.x, 0); x < std::min(to.x, img.width); ++x)
      if (pred(img.At(x, y))) {
        ++b.count;
        sum += glm::vec2(x, y);
      }
  if (b.count) b.mean = sum / static_cast<float>(b.count);
  return b;
}

inline std::size_t DistinctColours(const gl::CapturedImage& img) {
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4)
    seen.insert(static_cast<std::uint32_t>(img.rgba[i]) << 16 | static_cast<std::uint32_t>(img.rgba[i + 1]) << 8 |
                img.rgba[i + 2]);
  return seen.size();
}

}  // namespace sr::test
