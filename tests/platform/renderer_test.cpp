// The real renderer, offscreen: what lands on screen for the game's conventions, batching,
// materials, effects, labels and widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/render/particle_effect.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "render_fixture.h"

namespace sr::test {
namespace {

auto IsColour(glm::vec3 c) {
  return [c](const std::uint8_t* p) { return Near(p, c); };
}

// How many pixels of two pictures of one size differ by more than 24 levels in some channel.
int PixelsChanged(const gl::CapturedImage& a, const gl::CapturedImage& b) {
  int changed = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int k = 0; k < 3; ++k)
        if (std::abs(static_cast<int>(a.At(x, y)[k]) - static_cast<int>(b.At(x, y)[k])) > 24) {
          ++changed;
          break;
        }
  return changed;
}

using RendererTest = RenderFixture;

TEST_F(RendererTest, PlusXIsRightAndPlusYIsUpSeenFromBehind) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 0.0f, -10.0f});
  AddMesh(rt, MeshKind::Box, {2.0f, 0.0f, 0.0f}, glm::vec4(kRed, 1.0f));
  AddMesh(rt, MeshKind::Box, {-2.0f, 0.0f, 0.0f}, glm::vec4(kBlue, 1.0f));
  AddMesh(rt, MeshKind::Box, {0.0f, 2.5f, 0.0f}, glm::vec4(kGreen, 1.0f));
  const auto img = Frames(rt);
  const Blob red = FindPixels(img, IsColour(kRed)), blue = FindPixels(img, IsColour(kBlue)),
             green = FindPixels(img, IsColour(kGreen));
  ASSERT_GT(red.count, 100);
  ASSERT_GT(blue.count, 100);
  ASSERT_GT(green.count, 100);
  EXPECT_GT(red.mean.x, img.width * 0.6f);
  EXPECT_LT(blue.mean.x, img.width * 0.4f);
  EXPECT_LT(green.mean.y, img.height * 0.4f);  // image rows from the top: up is near row 0
  // WorldToScreen agrees with what was drawn (origin bottom-left).
  const auto p = renderer->WorldToScreen({2.0f, 0.0f, 0.0f});
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->x, red.mean.x, 6.0f);
  EXPECT_NEAR(static_cast<float>(img.height) - p->y, red.mean.y, 6.0f);
}

TEST_F(RendererTest, ShadowCastersGetASoftBlobOnTheGround) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 6.0f, -6.0f}, {0.0f, 0.0f, 0.0f});
  AddMesh(rt, MeshKind::Plane, {0.0f, 0.0f, 0.0f}, glm::vec4(1.0f), glm::vec3(30.0f, 1.0f, 30.0f));
  auto& ball = AddMesh(rt, MeshKind::Sphere, {0.0f, 0.6f, 0.0f}, glm::vec4(kRed, 1.0f), glm::vec3(1.0f));
  const auto plain = Frames(rt);
  ball.castShadow = true;
  const auto shaded = Frames(rt);
  EXPECT_EQ(renderer->stats().shadowBlobs, 1);
  // Just beside the ball (still inside the blob), the ground got darker; far away it did not.
  const auto beside = renderer->WorldToScreen({0.55f, 0.0f, 0.0f});
  ASSERT_TRUE(beside.has_value());
  const int bx = static_cast<int>(beside->x), by = shaded.height - static_cast<int>(beside->y);
  EXPECT_LT(shaded.At(bx, by)[0] + 30, plain.At(bx, by)[0]);
  EXPECT_EQ(shaded.At(20, shaded.height - 20)[0], plain.At(20, plain.height - 20)[0]);
}

TEST_F(RendererTest, OneDrawPerMeshAndMaterialGroupWhateverTheColours) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 10.0f, -20.0f});
  const auto boxes = MakeMaterial(glm::vec4(1.0f));
  for (int i = 0; i < 60; ++i) {
    auto& mr = AddMesh(rt, MeshKind::Box, {static_cast<float>(i % 10) - 5.0f, 0.0f, static_cast<float>(i / 10)}, glm::vec4(1.0f),
                       glm::vec3(0.5f), true);
    if (i % 2) mr.material().color = glm::vec4(1.0f, 0.2f, 0.2f, 1.0f);  // own colours still batch
  }
  for (int i = 0; i < 40; ++i)
    AddMesh(rt, MeshKind::Sphere, {static_cast<float>(i % 8) - 4.0f, 2.0f, static_cast<float>(i / 8)}, glm::vec4(0, 1, 0, 1),
            glm::vec3(0.5f), true);
  AddMesh(rt, MeshKind::Box, {0.0f, -1.0f, 0.0f}, glm::vec4(1.0f), glm::vec3(1.0f), true).material().texture = "wood";
  renderer->detailTolerancePixels = 0.0f;  // keep every sphere at full detail: one group
  Frames(rt);
  const auto& s = renderer->stats();
  EXPECT_EQ(s.meshInstances, 101);
  EXPECT_EQ(s.meshGroups, 3);  // plain boxes, spheres, wooden box
  EXPECT_EQ(s.drawCalls, 3);
  // Far away, the spheres (a few pixels across) switch to their low-detail mesh: still one draw.
  renderer->detailTolerancePixels = 1000.0f;
  Frames(rt);
  EXPECT_EQ(renderer->stats().meshGroups, 3);
}

TEST_F(RendererTest, OnlyWhatCanShowIsDrawnAndNothingThatShowsIsLost) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 0.0f, -10.0f});
  AddMesh(rt, MeshKind::Box, {0.0f, 0.0f, 0.0f}, glm::vec4(kRed, 1.0f));
  AddMesh(rt, MeshKind::Sphere, {0.0f, 0.0f, -20.0f}, glm::vec4(kBlue, 1.0f), glm::vec3(2.0f));  // behind the camera
  AddMesh(rt, MeshKind::Box, {30.0f, 0.0f, 0.0f}, glm::vec4(kBlue, 1.0f));                         // far off to the side
  // A long bar whose centre is well off screen to the left while its right end reaches into view.
  AddMesh(rt, MeshKind::Box, {-12.0f, 0.0f, 0.0f}, glm::vec4(kGreen, 1.0f), glm::vec3(20.0f, 1.0f, 1.0f));
  const auto img = Frames(rt);
  EXPECT_EQ(renderer->stats().meshInstances, 2);
  EXPECT_EQ(renderer->stats().culled, 2);
  EXPECT_GT(FindPixels(img, IsColour(kRed)).count, 100);
  const Blob bar = FindPixels(img, IsColour(kGreen));
  EXPECT_GT(bar.count, 100) << "the bar's end is on screen";
  EXPECT_LT(bar.mean.x, img.width * 0.4f);
}

// Far round meshes are drawn with a fraction of the triangles and the picture barely moves: outlines
// shift by under a third of a pixel, so only a few edge pixels change at all.
TEST_F(RendererTest, FarRoundMeshesCostFewTrianglesAndLookTheSame) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 3.0f, -10.0f}, {0.0f, 0.0f, 20.0f});
  const MeshKind kinds[] = {MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule, MeshKind::Cone, MeshKind::RoundedBox};
  for (int i = 0; i < 60; ++i)
    AddMesh(rt, kinds[i % 5], {static_cast<float>(i % 10) * 1.2f - 5.4f, 0.5f, 12.0f + static_cast<float>(i / 10) * 12.0f},
            glm::vec4(0.9f, 0.3f, 0.2f, 1.0f), glm::vec3(0.8f, 1.0f, 0.8f), true);
  const float tolerance = renderer->detailTolerancePixels;  // the game's
  renderer->detailTolerancePixels = 0.0f;
  const auto full = Frames(rt);
  const long long fullTriangles = renderer->stats().triangles;
  renderer->detailTolerancePixels = tolerance;
  const auto coarse = Frames(rt);
  EXPECT_EQ(renderer->stats().meshInstances, 60);
  EXPECT_LT(renderer->stats().triangles * 2, fullTriangles);
  const Blob drawn = FindPixels(full, [](const std::uint8_t* q) { return q[0] > q[2] + 40; });
  ASSERT_GT(drawn.count, 3000);
  EXPECT_LT(PixelsChanged(full, coarse), drawn.count / 20);
}

// Opaque plain spheres and cylinders are sent as their half turned towards the eye. Round, squashed,
// turned, mirrored, close ones and ones seen from below look as whole ones do, in perspective and
// seen orthographically from above, while the triangles sent fall by far more than a third.
TEST_F(RendererTest, SpheresAndCylindersSentAsTheHalfFacingTheEyeLookWhole) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 3.0f, -7.0f}, {0.0f, 0.5f, 4.0f});
  struct Part {
    MeshKind mesh;
    glm::vec3 at, scale, turnDegrees;
  };
  const Part parts[] = {
      {MeshKind::Sphere, {-1.5f, 0.6f, 1.0f}, glm::vec3(1.2f), glm::vec3(0.0f)},
      {MeshKind::Sphere, {0.0f, 0.7f, 0.5f}, {2.8f, 0.5f, 1.0f}, {20.0f, 35.0f, 10.0f}},  // squashed flat and turned
      {MeshKind::Sphere, {1.6f, 0.6f, 1.5f}, {-1.2f, 1.4f, 1.0f}, {0.0f, 50.0f, 0.0f}},  // mirrored
      {MeshKind::Sphere, {-1.8f, 1.2f, 6.0f}, {0.7f, 2.6f, 0.7f}, {60.0f, 0.0f, 30.0f}},  // a long one leaning over
      {MeshKind::Sphere, {1.6f, 0.9f, 5.0f}, {2.0f, 2.0f, 0.4f}, {0.0f, 0.0f, 0.0f}},    // a disc facing the camera
      {MeshKind::Sphere, {0.6f, 1.4f, -5.2f}, glm::vec3(0.5f), glm::vec3(0.0f)},         // close below the eye
      {MeshKind::Cylinder, {-1.0f, 0.5f, 3.0f}, {0.8f, 1.0f, 0.8f}, glm::vec3(0.0f)},    // upright, top in view
      {MeshKind::Cylinder, {0.8f, 0.4f, 3.2f}, {0.5f, 2.2f, 0.5f}, {0.0f, 40.0f, 80.0f}},  // lying turned
      {MeshKind::Cylinder, {2.2f, 1.0f, 8.0f}, {-0.9f, 1.6f, 0.6f}, {0.0f, 20.0f, 0.0f}},  // mirrored
      {MeshKind::Cylinder, {-0.4f, 5.0f, 4.0f}, {1.0f, 0.6f, 1.0f}, {10.0f, 0.0f, 0.0f}},  // above: its bottom shows
  };
  for (const Part& p : parts) {
    auto& mr = AddMesh(rt, p.mesh, p.at, glm::vec4(0.9f, 0.25f, 0.2f, 1.0f), p.scale, true);
    mr.transform().SetLocalRotation(glm::quat(glm::radians(p.turnDegrees)));
  }
  renderer->detailTolerancePixels = 0.0f;  // one level throughout: only the halving differs
  const auto compare = [&](const char* seen) {
    SCOPED_TRACE(seen);
    renderer->facingHalves = false;
    const auto whole = Frames(rt);
    const long long wholeTriangles = renderer->stats().triangles;
    renderer->facingHalves = true;
    const auto half = Frames(rt);
    EXPECT_LT(renderer->stats().triangles * 5, wholeTriangles * 3);
    const auto red = [](const std::uint8_t* q) { return q[0] > q[2] + 40; };
    const Blob a = FindPixels(whole, red), b = FindPixels(half, red);
    ASSERT_GT(a.count, 3000);
    EXPECT_NEAR(b.count, a.count, a.count / 200);
    // outline pixels: the outline polygon turns with the half
    EXPECT_LT(PixelsChanged(whole, half), a.count / 40);
  };
  compare("in perspective");
  gl::ViewPose above;
  above.position = {0.0f, 12.0f, 2.0f};
  above.rotation = gl::LookRotation({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  above.orthoHeight = 16.0f;
  renderer->fixedView = above;
  compare("orthographically from above");
}

// Back faces of opaque closed meshes are left out. A mirroring scale turns a mesh's winding over,
// and a texture with holes lets its back faces show: both must still draw as before.
TEST_F(RendererTest, CullingBackFacesKeepsMirroredMeshesAndShowsBackFacesThroughHoles) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 2.0f, -6.0f});
  auto& ball = AddMesh(rt, MeshKind::Sphere, {0.0f, 0.0f, 0.0f}, glm::vec4(kRed, 1.0f), glm::vec3(2.0f), true);
  const auto upright = Frames(rt);
  ball.transform().SetLocalScale({-2.0f, 2.0f, 2.0f});
  const auto mirrored = Frames(rt);
  const auto red = [](const std::uint8_t* q) { return q[0] > 100 && q[1] < 90; };
  const Blob a = FindPixels(upright, red), b = FindPixels(mirrored, red);
  ASSERT_GT(a.count, 2000);
  EXPECT_NEAR(b.count, a.count, a.count / 50);
  // Shaded alike: the side facing the viewer, not the far side's inside.
  const glm::ivec2 c(static_cast<int>(a.mean.x), static_cast<int>(a.mean.y));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(upright.At(c.x, c.y)[k], mirrored.At(c.x, c.y)[k], 6);

  // A netted crate: through the front face's holes the back face's cords show.
  ball.gameObject().SetActive(false);
  auto& crate = AddMesh(rt, MeshKind::Box, {0.0f, 0.0f, 0.0f}, glm::vec4(1.0f), glm::vec3(3.0f));
  crate.material().texture = "net";
  const auto box = Frames(rt);
  crate.mesh = MeshKind::Quad;  // its front face alone, where the box's front face is
  crate.transform().SetLocalPosition({crate.transform().localPosition.x, crate.transform().localPosition.y, -1.5f});
  crate.transform().SetLocalScale({3.0f, 3.0f, 1.0f});
  const auto front = Frames(rt);
  const auto cord = [](const std::uint8_t* q) { return q[0] > 150 && q[1] > 150 && q[2] > 150; };
  EXPECT_GT(FindPixels(box, cord).count, FindPixels(front, cord).count * 3 / 2);
}

// Opaque groups are drawn nearest first and ground planes last, whatever order the scene made them
// in; transparent ones after them all. Building the same scene in the opposite order gives the same
// picture: the order only spares shading, it never changes what shows.
TEST_F(RendererTest, TheSceneLooksTheSameWhateverOrderItWasBuiltIn) {
  auto build = [&](Runtime& rt, bool reversed) {
    AddCamera(rt, {0.0f, 4.0f, -8.0f}, {0.0f, 0.0f, 6.0f});
    std::vector<std::function<void()>> parts = {
        [&] { AddMesh(rt, MeshKind::Plane, {0.0f, -0.02f, 20.0f}, glm::vec4(0.3f, 0.7f, 0.3f, 1.0f), glm::vec3(80.0f, 1.0f, 80.0f), true); },
        [&] {
          AddMesh(rt, MeshKind::Plane, {0.0f, 0.0f, 20.0f}, glm::vec4(1.0f), glm::vec3(6.0f, 1.0f, 60.0f), true).material().texture = "road";
        },
        [&] {
          for (int i = 0; i < 12; ++i)
            AddMesh(rt, MeshKind::Sphere, {static_cast<float>(i % 4) - 1.5f, 0.5f, static_cast<float>(i / 4) * 4.0f}, glm::vec4(kRed, 1.0f),
                    glm::vec3(0.9f), true)
                .castShadow = true;
        },
        [&] { AddMesh(rt, MeshKind::Box, {0.0f, 1.0f, 14.0f}, glm::vec4(kBlue, 1.0f), glm::vec3(5.0f, 2.0f, 1.0f), true); },
        [&] {
          auto& glass = AddMesh(rt, MeshKind::Box, {3.8f, 0.8f, 2.0f}, glm::vec4(1.0f, 1.0f, 1.0f, 0.4f), glm::vec3(1.5f), true);
          glass.material().transparent = true;
        },
        [&] { AddMesh(rt, MeshKind::Cylinder, {-2.0f, 1.0f, 9.0f}, glm::vec4(kGreen, 1.0f), glm::vec3(0.6f, 2.0f, 0.6f), true); },
    };
    if (reversed) std::reverse(parts.begin(), parts.end());
    for (auto& add : parts) add();
  };
  Runtime forward(1), backward(1);
  build(forward, false);
  build(backward, true);
  const auto a = Frames(forward);
  renderer = std::make_unique<gl::Renderer>(window().desktopGl());
  const auto b = Frames(backward);
  ASSERT_GT(FindPixels(a, IsColour(kRed)).count, 500);
  ASSERT_GT(FindPixels(a, IsColour(kBlue)).count, 500);
  int differ = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4)
    for (std::size_t k = 0; k < 3; ++k)
      if (std::abs(static_cast<int>(a.rgba[i + k]) - static_cast<int>(b.rgba[i + k])) > 2) {
        ++differ;
        break;
      }
  EXPECT_LT(differ, 20);
}

// On a software rasteriser a big frame is handed over in two parts; the picture must be the very
// same as the frame handed over whole, opaque, transparent and shadows alike.
TEST_F(RendererTest, AFrameHandedOverInTwoPartsLooksTheSameAsAWholeOne) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 4.0f, -8.0f}, {0.0f, 0.0f, 6.0f});
  AddMesh(rt, MeshKind::Plane, {0.0f, -0.02f, 20.0f}, glm::vec4(0.3f, 0.7f, 0.3f, 1.0f), glm::vec3(80.0f, 1.0f, 80.0f), true);
  for (int i = 0; i < 60; ++i) {
    const glm::vec3 at(static_cast<float>(i % 6) - 2.5f, 0.5f, static_cast<float>(i / 6) * 1.5f);
    AddMesh(rt, i % 2 ? MeshKind::Sphere : MeshKind::RoundedBox, at, glm::vec4(i % 3 ? kRed : kBlue, 1.0f), glm::vec3(0.9f), true)
        .castShadow = true;
    auto& glass = AddMesh(rt, MeshKind::Sphere, at + glm::vec3(0.4f, 0.6f, -0.3f), glm::vec4(1.0f, 1.0f, 1.0f, 0.4f),
                          glm::vec3(0.5f), true);
    glass.material().transparent = true;
  }
  renderer->splitMinTriangles = 0;
  const auto whole = Frames(rt, 2);
  EXPECT_EQ(renderer->stats().splits, 0);
  renderer->splitMinTriangles = 1000;
  Frames(rt, 1);  // sets the hand-over point from the frame before
  const auto split = Frames(rt, 1);
  if (renderer->softwareRasteriser()) {
    EXPECT_EQ(renderer->stats().splits, 1);
  }
  ASSERT_GT(FindPixels(whole, IsColour(kRed)).count, 500);
  EXPECT_EQ(whole.rgba, split.rgba);
}

TEST_F(RendererTest, TextureOffsetScrollsAndTilingRepeats) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 0.0f, -2.0f});
  auto& quad = AddMesh(rt, MeshKind::Quad, {0.0f, 0.0f, 0.0f}, glm::vec4(1.0f), glm::vec3(3.0f, 3.0f, 1.0f));
  quad.material().texture = "road";
  auto lightColumn = [](const gl::CapturedImage& img, int x) {
    int n = 0;
    for (int y = 0; y < img.height; ++y) n += img.At(x, y)[0] > 200 ? 1 : 0;
    return n;
  };
  // The left edge line sits at u = 0.035: find it, then scroll across by half the texture.
  const auto before = Frames(rt);
  int lineX = -1, best = 0;
  for (int x = 0; x < before.width; ++x)
    if (const int n = lightColumn(before, x); n > best) best = n, lineX = x;
  ASSERT_GT(best, before.height / 3);
  quad.material().offset.x = 0.5f;
  const auto scrolled = Frames(rt);
  EXPECT_LT(lightColumn(scrolled, lineX), best / 4) << "the line moved away";
  // Tiling 2 across: the edge line now shows twice as often.
  quad.material().offset.x = 0.0f;
  quad.material().tiling = {2.0f, 1.0f};
  const auto tiled = Frames(rt);
  int lines = 0;
  bool in = false;
  for (int x = 0; x < tiled.width; ++x) {
    const bool light = lightColumn(tiled, x) > tiled.height / 3;
    if (light && !in) ++lines;
    in = light;
  }
  int linesBefore = 0;
  in = false;
  for (int x = 0; x < before.width; ++x) {
    const bool light = lightColumn(before, x) > before.height / 3;
    if (light && !in) ++linesBefore;
    in = light;
  }
  EXPECT_EQ(lines, linesBefore * 2);
}

TEST_F(RendererTest, ParticlesBurstFallAndDisappear) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 1.0f, -8.0f}, {0.0f, 1.0f, 0.0f});
  GameObject& fx = rt.CreateGameObject("Burst");
  fx.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
  auto& p = fx.AddComponent<ParticleEffect>();
  p.count = 20;
  p.duration = 0.5f;
  p.color = p.colorB = glm::vec4(kRed, 1.0f);
  p.size = 0.3f;
  p.gravity = 20.0f;
  const auto early = Frames(rt, 3);
  EXPECT_EQ(renderer->stats().particles, 20);
  const Blob first = FindPixels(early, [](const std::uint8_t* q) { return q[0] > 120 && q[1] < 90 && q[2] < 90; });
  EXPECT_GT(first.count, 50);
  const auto later = Frames(rt, 12);
  const Blob second = FindPixels(later, [](const std::uint8_t* q) { return q[0] > 120 && q[1] < 90 && q[2] < 90; });
  ASSERT_GT(second.count, 0);
  EXPECT_GT(second.mean.y, first.mean.y) << "gravity pulls the pieces down the screen";
  Frames(rt, 30);
  EXPECT_FALSE(fx.activeSelf());
  EXPECT_EQ(renderer->stats().particles, 0);
}

// The read-back is turned top first and made opaque; with an odd number of rows the middle one,
// which stays where it is, is made opaque too. Read from a target that keeps alpha (the window's
// may not).
TEST_F(RendererTest, ACaptureReadsRowsTopFirstAndOpaqueAtAnOddHeight) {
  const gl::Texture target = gl::MakeTexture();
  glBindTexture(GL_TEXTURE_2D, target.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 7, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.get(), 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  const auto clearRow = [](int y, float r, float g, float b, float a) {
    glScissor(0, y, 64, 1);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  glEnable(GL_SCISSOR_TEST);
  for (int y = 0; y < 7; ++y) clearRow(y, 0.0f, 0.0f, 1.0f, 0.2f);  // blue, mostly clear
  clearRow(0, 1.0f, 0.0f, 0.0f, 0.2f);                              // the bottom row red
  clearRow(3, 0.0f, 1.0f, 0.0f, 0.0f);                              // the middle row green
  glDisable(GL_SCISSOR_TEST);
  const gl::CapturedImage img = gl::CaptureFramebuffer({64, 7});
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  ASSERT_EQ(img.width, 64);
  ASSERT_EQ(img.height, 7);
  for (int y = 0; y < 7; ++y)
    for (int x : {0, 31, 63}) {
      SCOPED_TRACE("row " + std::to_string(y) + " from the top, x " + std::to_string(x));
      const std::uint8_t* p = img.At(x, y);
      EXPECT_EQ(p[0], y == 6 ? 255 : 0);
      EXPECT_EQ(p[1], y == 3 ? 255 : 0);
      EXPECT_EQ(p[2], y == 6 || y == 3 ? 0 : 255);
      EXPECT_EQ(p[3], 255);
    }
}

TEST_F(RendererTest, TrailsDrawAsOneRibbonBehindTheirObjects) {
  Runtime rt(1);
  AddCamera(rt, {0.0f, 12.0f, 0.0f}, {0.0f, 0.0f, 0.01f});
  std::vector<GameObject*> bullets;
  for (int i = 0; i < 5; ++i) {
    GameObject& b = rt.CreateGameObject("Bullet");
    b.transform().SetLocalPosition({static_cast<float>(i) * 1.5f - 3.0f, 0.0f, -3.0f});
    auto& t = b.AddComponent<TrailRenderer>();
    t.color = glm::vec4(kGreen, 1.0f);
    t.width = 0.4f;
    t.time = 1.0f;
    bullets.push_back(&b);
  }
  for (int f = 0; f < 20; ++f) {
    for (GameObject* b : bullets) b->transform().SetLocalPosition(b->transform().localPosition + glm::vec3(0.0f, 0.0f, 0.2f));
    rt.Step(1.0f / 60.0f);
    renderer->Render(rt, size(), 1.0f / 60.0f);
  }
  const auto img = gl::CaptureFramebuffer(size());
  EXPECT_EQ(renderer->stats().drawCalls, 1);
  EXPECT_GT(renderer->stats().trailSegments, 5 * 15);
  const Blob green = FindPixels(img, [](const std::uint8_t* q) { return q[1] > 150 && q[0] < 150; });
  EXPECT_GT(green.count, 5 * 200);
}

TEST_F(RendererTest, WorldLabelsDrawTheirOutlinedTextWhereTheyStandOverTheScene) {
  Runtime rt(1);
  AddCamera(rt);
  AddMesh(rt, MeshKind::Box, {1.5f, 0.0f, 2.0f}, glm::vec4(kBlue, 1.0f), glm::vec3(2.0f), true);
  GameObject& labelGo = rt.CreateGameObject("Label");
  labelGo.transform().SetLocalPosition({1.5f, 0.3f, 0.5f});  // in front of the block, as a gate's number
  auto& canvas = labelGo.AddComponent<Canvas>();
  canvas.renderMode = CanvasRenderMode::WorldSpace;
  canvas.worldSize = {300.0f, 140.0f};
  canvas.worldUnitsPerUnit = 0.012f;
  GameObject& textGo = rt.CreateGameObject("Number", &labelGo.transform());
  textGo.AddComponent<RectTransform>().StretchToParent();
  auto& label = textGo.AddComponent<Text>();
  label.text = "60";
  label.fontSize = 130.0f;
  label.color = glm::vec4(1.0f);
  label.outlineWidth = 14.0f;
  label.outlineColor = glm::vec4(0, 0, 0, 1);
  const auto img = Frames(rt);
  const auto at = renderer->WorldToScreen(labelGo.transform().position());
  ASSERT_TRUE(at.has_value());
  const glm::ivec2 c(static_cast<int>(at->x), img.height - static_cast<int>(at->y));
  const glm::ivec2 half(60, 40);
  const Blob white = FindPixels(img, [](const std::uint8_t* q) { return q[0] > 235 && q[1] > 235 && q[2] > 235; }, c - half, c + half);
  const Blob black = FindPixels(img, [](const std::uint8_t* q) { return q[0] < 20 && q[1] < 20 && q[2] < 20; }, c - half, c + half);
  EXPECT_GT(white.count, 300) << "the number's fill, over the block";
  EXPECT_GT(black.count, 200) << "its outline";
  // Nowhere else: the label is drawn at its own place in the world, not on the screen's canvas.
  const Blob whiteElsewhere = FindPixels(img, [](const std::uint8_t* q) { return q[0] > 235 && q[1] > 235 && q[2] > 235; }, {0, 0}, {img.width, c.y - 2 * half.y});
  EXPECT_EQ(whiteElsewhere.count, 0);
}

TEST_F(RendererTest, ScreenWidgetsDrawTheirShapesFillsAndText) {
  Runtime rt(1);
  AddCamera(rt);
  GameObject& canvas = rt.CreateGameObject("Canvas");
  canvas.AddComponent<Canvas>().referenceResolution = {540.0f, 960.0f};
  auto place = [&](const char* name, glm::vec2 min, glm::vec2 sz) -> GameObject& {
    GameObject& go = rt.CreateGameObject(name, &canvas.transform());
    auto& r = go.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = glm::vec2(0.0f);
    r.anchoredPosition = min;
    r.sizeDelta = sz;
    return go;
  };
  auto& rounded = place("Rounded", {20, 700}, {200, 200}).AddComponent<Image>();
  rounded.shape = ImageShape::RoundedRectangle;
  rounded.cornerRadius = 60.0f;
  rounded.color = glm::vec4(kRed, 1.0f);
  auto& pie = place("Pie", {300, 700}, {200, 200}).AddComponent<Image>();
  pie.shape = ImageShape::Circle;
  pie.fillMethod = FillMethod::Radial;
  pie.fillAmount = 0.25f;
  pie.color = glm::vec4(kBlue, 1.0f);
  auto& bar = place("Bar", {20, 400}, {500, 60}).AddComponent<Image>();
  bar.fillAmount = 0.5f;
  bar.color = glm::vec4(kGreen, 1.0f);
  auto& text = place("Text", {20, 100}, {500, 200}).AddComponent<Text>();
  text.text = "123";
  text.fontSize = 160.0f;
  text.color = glm::vec4(1.0f);
  text.outlineWidth = 12.0f;
  text.outlineColor = glm::vec4(0, 0, 0, 1);
  const auto img = Frames(rt);
  auto px = [&](int x, int yUp) { return img.At(x, img.height - 1 - yUp); };
  EXPECT_TRUE(Near(px(120, 800), kRed)) << "centre of the rounded rect";
  EXPECT_FALSE(Near(px(23, 703), kRed)) << "its corner is cut round";
  EXPECT_TRUE(Near(px(25, 800), kRed)) << "but its edge is straight";
  EXPECT_TRUE(Near(px(440, 860), kBlue)) << "the first quarter, clockwise from 12";
  EXPECT_FALSE(Near(px(360, 740), kBlue)) << "the rest of the pie is empty";
  EXPECT_FALSE(Near(px(440, 740), kBlue));
  EXPECT_TRUE(Near(px(100, 430), kGreen));
  EXPECT_FALSE(Near(px(400, 430), kGreen)) << "the bar is half full";
  const Blob white = FindPixels(img, [](const std::uint8_t* q) { return q[0] > 240 && q[1] > 240 && q[2] > 240; }, {0, img.height - 300}, {img.width, img.height - 100});
  const Blob black = FindPixels(img, [](const std::uint8_t* q) { return q[0] < 20 && q[1] < 20 && q[2] < 20; }, {0, img.height - 300}, {img.width, img.height - 100});
  EXPECT_GT(white.count, 2000);
  EXPECT_GT(black.count, 1000) << "the outline";
  EXPECT_EQ(renderer->stats().drawCalls, 1) << "shapes and text share one draw";
}

}  // namespace
}  // namespace sr::test
