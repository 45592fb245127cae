// ModelView through the real renderer: what stands on a view's stage is drawn inside the view's rect
// with the view's camera, and never in the main 3D view, whether the view is shown or not.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/model_view.h"
#include "engine/ui/rect_transform.h"
#include "render_fixture.h"

namespace sr::test {
namespace {


struct PreviewScene {
  GameObject* panel = nullptr;
  ModelView* view = nullptr;
  RectTransform* rect = nullptr;
};

// Main camera looks at the origin; the stage stands right there, in plain sight of it, with a green
// box on a child; a red box beside it belongs to the main view. The view's rect is in the top-left.
class ModelViewRenderTest : public RenderFixture {
 protected:
  static PreviewScene Build(Runtime& rt);
};

PreviewScene ModelViewRenderTest::Build(Runtime& rt) {
  AddCamera(rt, {0.0f, 0.0f, -10.0f});
  AddMesh(rt, MeshKind::Box, {3.0f, 0.0f, 0.0f}, glm::vec4(kRed, 1.0f));
  GameObject& stage = rt.CreateGameObject("Stage");
  GameObject& model = rt.CreateGameObject("Model", &stage.transform());
  model.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
  auto& mr = model.AddComponent<MeshRenderer>();
  mr.mesh = MeshKind::Box;
  mr.SetSharedMaterial(MakeMaterial(glm::vec4(kGreen, 1.0f)));
  mr.sharedMaterial()->lit = false;
  mr.castShadow = true;

  GameObject& canvas = rt.CreateGameObject("Canvas");
  canvas.AddComponent<Canvas>().referenceResolution = {540.0f, 960.0f};
  GameObject& panel = rt.CreateGameObject("Panel", &canvas.transform());
  panel.AddComponent<RectTransform>().StretchToParent();
  GameObject& card = rt.CreateGameObject("Card", &panel.transform());
  auto& r = card.AddComponent<RectTransform>();
  r.anchorMin = r.anchorMax = r.pivot = glm::vec2(0.0f, 1.0f);
  r.anchoredPosition = {20.0f, -20.0f};
  r.sizeDelta = {200.0f, 240.0f};
  auto& view = card.AddComponent<ModelView>();
  view.stage = &stage.transform();
  view.cameraOffset = {0.0f, 0.5f, 4.0f};  // in front of the model, looking back at it
  view.lookAt = {0.0f, 0.5f, 0.0f};
  return {&panel, &view, &r};
}

auto IsGreen = [](const std::uint8_t* p) { return Near(p, kGreen); };

TEST_F(ModelViewRenderTest, StageModelShowsInsideTheRectAndNotInTheMainView) {
  Runtime rt(1);
  const PreviewScene s = Build(rt);
  const auto img = Frames(rt, 2);
  const Rect px = s.rect->ComputeScreenRect(size());
  const glm::ivec2 from(static_cast<int>(px.min.x), img.height - static_cast<int>(px.max().y));
  const glm::ivec2 to(static_cast<int>(px.max().x), img.height - static_cast<int>(px.min.y));
  const Blob all = FindPixels(img, IsGreen), inside = FindPixels(img, IsGreen, from, to);
  // The box fills a good part of the card, centred in it, and nothing green lies outside.
  EXPECT_GT(inside.count, px.width() * px.height() * 0.05f);
  EXPECT_EQ(all.count, inside.count);
  EXPECT_NEAR(inside.mean.x, (from.x + to.x) * 0.5f, px.width() * 0.1f);
  EXPECT_NEAR(inside.mean.y, (from.y + to.y) * 0.5f, px.height() * 0.1f);
  // The main view still draws its own scene; the stage casts no blob there.
  EXPECT_GT(FindPixels(img, [](const std::uint8_t* p) { return Near(p, kRed); }).count, 100);
  EXPECT_EQ(renderer->stats().modelViews, 1);
  EXPECT_EQ(renderer->stats().viewMeshInstances, 1);
  EXPECT_EQ(renderer->stats().shadowBlobs, 0);
}

TEST_F(ModelViewRenderTest, AHiddenViewStillKeepsItsStageOutOfTheMainView) {
  struct Case {
    const char* name;
    void (*hide)(const PreviewScene&);
  };
  const Case cases[] = {
      {"view disabled", [](const PreviewScene& s) { s.view->SetEnabled(false); }},
      {"panel inactive", [](const PreviewScene& s) { s.panel->SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer = std::make_unique<gl::Renderer>(window().desktopGl());  // it keeps refs into its runtime
    Runtime rt(1);
    const PreviewScene s = Build(rt);
    Frames(rt);  // the view wakes while shown
    c.hide(s);
    const auto img = Frames(rt);
    EXPECT_EQ(FindPixels(img, IsGreen).count, 0);
    EXPECT_EQ(renderer->stats().modelViews, 0);
    EXPECT_GT(FindPixels(img, [](const std::uint8_t* p) { return Near(p, kRed); }).count, 100);
  }
}

TEST_F(ModelViewRenderTest, TheViewCameraFollowsTheStage) {
  Runtime rt(1);
  const PreviewScene s = Build(rt);
  const Rect px = s.rect->ComputeScreenRect(size());
  // Far from everything and turned round: the camera goes with it, so the box stays centred.
  Transform& stage = *s.view->stage;
  stage.SetLocalPosition({40.0f, -500.0f, 7.0f});
  stage.SetLocalRotation(glm::angleAxis(glm::radians(140.0f), glm::vec3(0, 1, 0)));
  const auto img = Frames(rt);
  const glm::ivec2 from(static_cast<int>(px.min.x), img.height - static_cast<int>(px.max().y));
  const glm::ivec2 to(static_cast<int>(px.max().x), img.height - static_cast<int>(px.min.y));
  const Blob inside = FindPixels(img, IsGreen, from, to);
  EXPECT_GT(inside.count, px.width() * px.height() * 0.05f);
  EXPECT_NEAR(inside.mean.x, (from.x + to.x) * 0.5f, px.width() * 0.1f);
}

}  // namespace
}  // namespace sr::test
