// The demo scene through the real renderer, offscreen: the picture a player would see reads clearly
// (sky, many colours, the block's outlined number where the label stands, the TAP button).
#include <gtest/gtest.h>

#include "content/demo_scene.h"
#include "platform/render_fixture.h"

namespace sr::test {
namespace {

auto IsColour(glm::vec3 c) {
  return [c](const std::uint8_t* p) { return Near(p, c); };
}

using DemoRenderTest = RenderFixture;

TEST_F(DemoRenderTest, DemoSceneReadsAsAPicture) {
  Runtime rt(1);
  content::RegisterDemoScene(rt, 0);
  rt.LoadScene(0);
  rt.Step(0.0f);
  const auto img = Frames(rt, 30);
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  EXPECT_GT(DistinctColours(img), 2000u);
  // Sky at the top: blue dominates.
  const std::uint8_t* sky = img.At(20, 2);
  EXPECT_GT(sky[2], sky[0] + 40);
  // The block's number: white fill and dark outline right where the label stands.
  GameObject* label = rt.Find(content::kDemoLabelName);
  ASSERT_NE(label, nullptr);
  const auto at = renderer->WorldToScreen(label->transform().position());
  ASSERT_TRUE(at.has_value());
  const glm::ivec2 c(static_cast<int>(at->x), img.height - static_cast<int>(at->y));
  const glm::ivec2 half(60, 40);
  const Blob white = FindPixels(img, [](const std::uint8_t* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }, c - half, c + half);
  const Blob outline = FindPixels(img, IsColour({0.106f, 0.165f, 0.29f}), c - half, c + half);
  EXPECT_GT(white.count, 300);
  EXPECT_GT(outline.count, 200);
  // The TAP button: a big yellow shape low on the screen.
  const Blob yellow = FindPixels(img, IsColour({1.0f, 0.76f, 0.1f}), {0, img.height * 3 / 4}, {img.width, img.height});
  EXPECT_GT(yellow.count, 12000);
}

}  // namespace
}  // namespace sr::test
