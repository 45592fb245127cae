// Widgets: canvas scaling, rect layout, draw order and what draws, button feedback, slider and
// input field rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui_test_scene.h"

namespace sr {
namespace {

// Builds small widget scenes in a fresh Runtime and checks what canvases, rect layout, the draw
// list, buttons, sliders and input fields compute from them. Layout and draw list checks pass a
// screen size straight to the call under test, so they see changes at once. Touch and typing
// checks feed events into Input first and then step the runtime, because widgets react during a
// step. The scene helpers anchor widgets at the bottom-left, so expected rects can be read from
// the numbers passed in. Rects are compared with a tolerance of a thousandth, since scaling leaves
// rounding error.
void ExpectRect(const Rect& r, glm::vec2 min, glm::vec2 size, const std::string& what) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
  EXPECT_NEAR(r.size.x, size.x, 1e-3f) << what;
  EXPECT_NEAR(r.size.y, size.y, 1e-3f) << what;
}

TEST(Canvas, ScaleFactorBlendsWidthAndHeight) {
  Runtime rt;
  Canvas& c = rt.CreateGameObject("c").AddComponent<Canvas>();
  // At match 1 the scale is height / 1920, so 2400 gives 1.25; at match 0 it is width / 1080, so
  // 720 gives 0.6667. In between the two ratios blend as powers, not as an average: 1 and 1.25 at
  // 0.5 give 1.118, where a plain mean would give 1.125.
  struct Case {
    glm::ivec2 screen;
    float match;
    float scale;
  } cases[] = {
      {{1080, 1920}, 1.0f, 1.0f},    {{540, 960}, 1.0f, 0.5f},   {{1080, 2400}, 1.0f, 1.25f},
      {{1080, 2400}, 0.0f, 1.0f},    {{1080, 2400}, 0.5f, 1.118034f},  // sqrt(1 * 1.25)
      {{720, 1920}, 0.0f, 0.666667f}, {{0, 0}, 1.0f, 1.0f / 1920.0f},   // an empty window stays finite
  };
  for (const Case& k : cases) {
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.ScaleFactor(k.screen), k.scale, 1e-4f) << k.screen.x << "x" << k.screen.y << " match " << k.match;
  }
  c.matchWidthOrHeight = 1.0f;
  // The rect is in canvas units, the screen divided by the scale: 1080 / 1.25 = 864 and 2400 /
  // 1.25 = 1920.
  ExpectRect(c.CanvasRect({1080, 2400}), {0, 0}, {864, 1920}, "tall phone keeps the reference height");
  c.renderMode = CanvasRenderMode::WorldSpace;
  c.worldSize = {200, 50};
  // This screen size would give 0.5 on a screen canvas matching height; a world canvas ignores the
  // screen.
  EXPECT_EQ(c.ScaleFactor({540, 960}), 1.0f);
  ExpectRect(c.CanvasRect({540, 960}), {-100, -25}, {200, 50}, "world canvas centred on its object");
}

// Layout table: each case sets up a RectTransform under the canvas (optionally inside a scaled
// parent) and gives the expected pixel rect at two screen sizes. Canvas matches height, so the
// canvas is 1080x1920 units at 540x960 (scale 0.5) and 864x1920 units at 1080x2400 (scale 1.25).
TEST(RectTransform, LayoutWithAnchorsPivotAndScaleAtTwoScreenSizes) {
  // Rects are in pixels, as min corner and size. The setup runs after both objects are attached,
  // so it can change transforms as well as rect fields.
  struct Case {
    std::string name;
    std::function<void(RectTransform& parent, RectTransform& child)> setup;
    glm::vec2 min540, size540, min1080, size1080;
  };
  // The size argument is added to the span between the anchors. With equal anchors it is the size
  // itself; with stretched anchors it is a difference, so a negative value leaves margins.
  auto anchor = [](RectTransform& r, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
    r.anchorMin = aMin;
    r.anchorMax = aMax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
  };
  const std::vector<Case> cases = {
      {"bottom-left corner",
       [&](RectTransform& p, RectTransform& c) {
         // Stretching the parent over the canvas makes the child's anchors refer to the canvas
         // itself.
         p.StretchToParent();
         anchor(c, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50});
       },
       {5, 10}, {50, 25}, {12.5f, 25}, {125, 62.5f}},
      {"top-right corner follows the canvas width",
       [&](RectTransform& p, RectTransform& c) {
         p.StretchToParent();
         // The right edge sits 10 units in from the canvas width. At 1080 units the min x is 1080
         // - 10 - 100 = 970, or 485 pixels; at 864 units it is 754, or 942.5 pixels.
         anchor(c, {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50});
       },
       {485, 925}, {50, 25}, {942.5f, 2312.5f}, {125, 62.5f}},
      {"stretched across with margins",
       [&](RectTransform& p, RectTransform& c) {
         p.StretchToParent();
         // The width is 1080 - 40 = 1040 units, 520 pixels at scale 0.5, with a margin of 20 units
         // on each side.
         anchor(c, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, 100});
       },
       {10, 455}, {520, 50}, {25, 1137.5f}, {1030, 125}},
      {"centred pivot offset",
       [&](RectTransform& p, RectTransform& c) {
         p.StretchToParent();
         // The pivot is the point of the child that lands on the anchored position: a quarter of
         // 200 puts 50 units to its left, and pivot y 1 puts the whole height below it.
         anchor(c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1.0f}, {0, -100}, {200, 80});
       },
       // canvas min = (W/2 - 50, 960 - 100 - 80)
       {245, 390}, {100, 40}, {477.5f, 975}, {250, 100}},
      {"child of a half-scale parent scales about the parent's pivot",
       [&](RectTransform& p, RectTransform& c) {
         anchor(p, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
         p.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
         anchor(c, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
       },
       // parent pivot (W/2, 960); child corner (W/2+200, 1160) -> (W/2+100, 1060), 50 units square
       {295, 505}, {25, 25}, {602.5f, 1262.5f}, {62.5f, 62.5f}},
      {"own scale with a bottom-left pivot grows up and right",
       [&](RectTransform& p, RectTransform& c) {
         p.StretchToParent();
         anchor(c, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100});
         // Scaling happens about the pivot, so the min corner stays at 100 units while the size
         // becomes 200 by 300.
         c.transform().SetLocalScale({2.0f, 3.0f, 1.0f});
       },
       {50, 50}, {100, 150}, {125, 125}, {250, 375}},
  };
  for (const Case& k : cases) {
    // A new runtime for each case keeps one case's anchors and scales out of the next.
    Runtime rt;
    GameObject& canvas = test::MakeCanvas(rt);
    GameObject& parent = rt.CreateGameObject("parent", &canvas.transform());
    auto& pr = parent.AddComponent<RectTransform>();
    // A plain object between widgets does not break the layout chain.
    GameObject& spacer = rt.CreateGameObject("spacer", &parent.transform());
    GameObject& child = rt.CreateGameObject("child", &spacer.transform());
    auto& cr = child.AddComponent<RectTransform>();
    k.setup(pr, cr);
    // Both sizes are asked of the same widgets with no step between, so the result must follow
    // from the size passed in, not from an earlier layout.
    ExpectRect(cr.ComputeScreenRect({540, 960}), k.min540, k.size540, k.name + " @540x960");
    ExpectRect(cr.ComputeScreenRect({1080, 2400}), k.min1080, k.size1080, k.name + " @1080x2400");
  }
}

// Member order matters: the canvas is created from rt, so rt has to be declared first. Names()
// rebuilds the list on each call, so a test can change the scene and compare again without
// stepping.
struct DrawListFixture : ::testing::Test {
  Runtime rt;
  GameObject& canvas = test::MakeCanvas(rt);
  UiDrawList list;
  std::vector<std::string> Names() {
    // At this size width and height both give scale 1, so canvas units equal pixels whatever the
    // match setting.
    list.Build(rt, {1080, 1920});
    std::vector<std::string> out;
    for (const UiDrawItem& i : list.items()) out.push_back(i.graphic->gameObject().name);
    return out;
  }
};

TEST_F(DrawListFixture, OrderIsCanvasSortOrderThenHierarchy) {
  GameObject& top = test::MakeCanvas(rt, "Top", 5);  // created before "Middle" but sorts above it
  GameObject& middle = test::MakeCanvas(rt, "Middle", 1);
  Image& a = test::MakeImage(rt, canvas, "a", {0, 0}, {10, 10});
  test::MakeImage(rt, a.gameObject(), "a.child", {0, 0}, {10, 10});
  test::MakeImage(rt, canvas, "b", {0, 0}, {10, 10});
  test::MakeImage(rt, top, "top", {0, 0}, {10, 10});
  test::MakeImage(rt, middle, "middle", {0, 0}, {10, 10});
  // A nested canvas is its own root with its own order.
  GameObject& nested = rt.CreateGameObject("nested", &canvas.transform());
  nested.AddComponent<Canvas>().sortingOrder = 3;
  test::MakeImage(rt, nested, "nested.img", {0, 0}, {10, 10});
  // The orders are 0, 1, 3 and 5. Were the nested canvas drawn as part of its parent, its image
  // would come straight after "b", ahead of "middle".
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "a.child", "b", "middle", "nested.img", "top"}));
}

TEST_F(DrawListFixture, InactiveOrDisabledWidgetsDoNotDraw) {
  Image& shown = test::MakeImage(rt, canvas, "shown", {0, 0}, {10, 10});
  Image& off = test::MakeImage(rt, canvas, "off", {0, 0}, {10, 10});
  Image& disabled = test::MakeImage(rt, canvas, "disabled", {0, 0}, {10, 10});
  Image& parent = test::MakeImage(rt, canvas, "parent", {0, 0}, {10, 10});
  test::MakeImage(rt, parent.gameObject(), "underInactive", {0, 0}, {10, 10});
  GameObject& other = test::MakeCanvas(rt, "Other");
  test::MakeImage(rt, other, "onDisabledCanvas", {0, 0}, {10, 10});
  GameObject& noRect = rt.CreateGameObject("noRect", &canvas.transform());
  // This image has no RectTransform, so it has no place in the layout and is expected to stay out
  // of the list.
  noRect.AddComponent<Image>();
  (void)shown;

  off.gameObject().SetActive(false);
  disabled.SetEnabled(false);
  parent.gameObject().SetActive(false);
  // Disabling the canvas component hides its widgets although their objects stay active.
  other.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"shown"}));

  disabled.SetEnabled(true);
  parent.gameObject().SetActive(true);
  // Widgets that return take their hierarchy place again rather than going to the end.
  // "underInactive" was never switched off itself, so reactivating its parent is enough.
  EXPECT_EQ(Names(), (std::vector<std::string>{"shown", "disabled", "parent", "underInactive"}));
}

TEST_F(DrawListFixture, CanvasesShownLaterDrawAndDestroyedOnesStop) {
  // A canvas on an object that starts hidden (a pooled label) draws once it is shown.
  GameObject& pooled = rt.CreateGameObject("Pooled");
  // The object is hidden before the canvas is added, so the component starts its life on an
  // inactive object.
  pooled.SetActive(false);
  pooled.AddComponent<Canvas>();
  test::MakeImage(rt, pooled, "pooled.img", {0, 0}, {10, 10});
  test::MakeImage(rt, canvas, "main", {0, 0}, {10, 10});
  EXPECT_EQ(Names(), (std::vector<std::string>{"main"}));
  pooled.SetActive(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"main", "pooled.img"}));
  // Destruction is completed by a later step, yet the list must drop the canvas at once. The
  // fixture's canvas reference must not be used from here on.
  rt.Destroy(&canvas);
  EXPECT_EQ(Names(), (std::vector<std::string>{"pooled.img"})) << "queued for destruction: gone from this frame";
  rt.Step(1.0f / 60.0f);
  EXPECT_EQ(Names(), (std::vector<std::string>{"pooled.img"}));
  // Only the component goes; the object and its image remain, but have no canvas to draw under.
  rt.Destroy(pooled.GetComponent<Canvas>());
  rt.Step(1.0f / 60.0f);
  EXPECT_TRUE(Names().empty()) << "a destroyed canvas component lists nothing";
}

TEST_F(DrawListFixture, PressedButtonShrinksAndTintsItsTarget) {
  Input& input = rt.GetOrAddSystem<Input>();
  Button& b = test::MakeButton(rt, canvas, "b", {100, 100}, {200, 100});
  // A green of 0.5 shows that the tint multiplies the image's own colour instead of replacing it:
  // 0.5 * 0.78 = 0.39 when pressed.
  b.GetComponent<Image>()->color = {1.0f, 0.5f, 1.0f, 1.0f};
  Text& label = b.gameObject().AddComponent<Text>();
  label.color = glm::vec4(1.0f);
  GameObject& labelChild = rt.CreateGameObject("label", &b.transform());
  test::Place(labelChild, {0, 0}, {200, 100});
  labelChild.AddComponent<Text>();

  // Returns a copy from a fresh build, so an item kept by the test survives later rebuilds. Index
  // 0 is the button's image, 1 the text on the same object and 2 the child label.
  auto item = [&](std::size_t i) {
    list.Build(rt, {1080, 1920});
    return list.items().at(i);
  };
  EXPECT_EQ(item(0).color, glm::vec4(1.0f, 0.5f, 1.0f, 1.0f));

  input.FeedTouchDown(0, {150, 150});
  rt.Step(1.0f / 60);
  ASSERT_TRUE(b.pressed());
  const UiDrawItem img = item(0);
  ExpectRect(img.rect, {100, 100}, {200, 100}, "layout rect stays put while pressed");
  // The centre is (200, 150) and the size 200 * 0.95 by 100 * 0.95, so the min corner is 200 - 95
  // = 105 and 150 - 47.5 = 102.5.
  ExpectRect(img.drawRect, {105, 102.5f}, {190, 95}, "drawn 0.95 about the centre");
  EXPECT_NEAR(img.color.g, 0.5f * 0.78f, 1e-5f);
  EXPECT_EQ(item(1).color, label.color) << "only the target graphic tints";
  ExpectRect(item(2).drawRect, {105, 102.5f}, {190, 95}, "children shrink with the button");
  EXPECT_NEAR(item(2).scale.x, 0.95f, 1e-5f);

  input.FeedTouchUp(0, {150, 150});
  rt.Step(1.0f / 60);
  EXPECT_FALSE(b.pressed());
  // No step follows, so the disabled tint has to be picked up when the list is built.
  b.interactable = false;
  EXPECT_EQ(item(0).color, glm::vec4(1.0f, 0.5f, 1.0f, 1.0f) * b.disabledColor);
}

TEST(Slider, ValueIsClampedAndNotifiesOnlyOnChange) {
  Runtime rt;
  Slider& s = rt.CreateGameObject("s").AddComponent<Slider>();
  std::vector<float> seen;
  s.onValueChanged.AddUnowned([&](float v) { seen.push_back(v); });
  // Moving the value into the range counts as a change and notifies, which is why the recorded
  // values begin with 10.
  s.SetRange(10, 20);
  EXPECT_EQ(s.value(), 10.0f) << "value moves into a new range";
  s.SetValue(25);
  s.SetValue(25);  // already at the maximum: no second notification
  s.SetValue(-3);
  s.SetValue(15);
  // A quarter of the way from 10 to 20 is 12.5.
  s.SetNormalizedValue(0.25f);
  EXPECT_EQ(seen, (std::vector<float>{10, 20, 10, 15, 12.5f}));
  s.SetRange(0, 12);
  EXPECT_EQ(s.value(), 12.0f);
  // The maximum is raised to the minimum, leaving 5 as the sole value the slider can hold.
  s.SetRange(5, 1);
  EXPECT_EQ(s.maxValue(), 5.0f) << "max never below min";
  EXPECT_EQ(s.value(), 5.0f);
  s.SetRange(0, 10);
  s.wholeNumbers = true;
  s.SetValue(3.6f);
  EXPECT_EQ(s.value(), 4.0f);
  // Skipping the notification does not skip the clamp: 100 becomes 10, while the last value seen
  // is still 4.
  s.SetValueWithoutNotify(100);
  EXPECT_EQ(s.value(), 10.0f);
  EXPECT_EQ(seen.back(), 4.0f);
}

TEST(Slider, DragFollowsTheTouchAndMovesItsFill) {
  Runtime rt;
  Input& input = rt.GetOrAddSystem<Input>();
  GameObject& canvas = test::MakeCanvas(rt);
  // The slider spans x 100 to 500, so a touch at x gives (x - 100) / 400 of the range.
  Image& bg = test::MakeImage(rt, canvas, "slider", {100, 100}, {400, 40});
  Slider& s = bg.gameObject().AddComponent<Slider>();
  GameObject& fill = rt.CreateGameObject("fill", &bg.transform());
  auto& fillRect = fill.AddComponent<RectTransform>();
  fillRect.StretchToParent();
  // The slider shows its value by moving this rect's right anchor to the normalized value.
  s.fillRect = Ref<RectTransform>(&fillRect);
  s.SetRange(0, 100);

  input.FeedTouchDown(0, {200, 120});  // a quarter across
  rt.Step(1.0f / 60);
  EXPECT_NEAR(s.value(), 25.0f, 1e-3f);
  EXPECT_NEAR(fillRect.anchorMax.x, 0.25f, 1e-5f);
  input.FeedTouchMove(0, {900, 300});  // past the end, off the slider: still dragging, clamped
  rt.Step(1.0f / 60);
  EXPECT_EQ(s.value(), 100.0f);
  // Still above the slider in y, but the drag goes on and only x counts: (400 - 100) / 400 gives
  // 75. The touch also still counts as over the UI.
  input.FeedTouchMove(0, {400, 300});
  rt.Step(1.0f / 60);
  EXPECT_NEAR(s.value(), 75.0f, 1e-3f);
  EXPECT_TRUE(input.IsTouchOverUI(0));

  input.FeedTouchUp(0, {400, 300});
  rt.Step(1.0f / 60);
  s.interactable = false;
  // Were this touch accepted, the value would drop to 5.
  input.FeedTouchDown(1, {120, 120});
  rt.Step(1.0f / 60);
  EXPECT_NEAR(s.value(), 75.0f, 1e-3f) << "a non-interactable slider ignores touches";
}

// A field with its text on the same object and two end-edit listeners, which log into one list so
// tests can check both their order and how often an edit ends.
struct InputFieldFixture : ::testing::Test {
  Runtime rt;
  Input& input = rt.GetOrAddSystem<Input>();
  GameObject& canvas = test::MakeCanvas(rt);
  InputField* field = nullptr;
  Text* shown = nullptr;
  std::vector<std::string> ended;

  void SetUp() override {
    Image& img = test::MakeImage(rt, canvas, "field", {100, 100}, {400, 80});
    field = &img.gameObject().AddComponent<InputField>();
    shown = &img.gameObject().AddComponent<Text>();
    field->textComponent = Ref<Text>(shown);
    field->onEndEdit.AddUnowned([this](InputField& f) { ended.push_back("first:" + f.text()); });
    // The second listener records the focus state, so "done" proves that focus is cleared before
    // the listeners run.
    field->onEndEdit.AddUnowned([this](InputField& f) { ended.push_back("second:" + std::string(f.isFocused() ? "focused" : "done")); });
  }
  // Press and release are both fed before the first step, so a tap must work even when it begins
  // and ends within one frame.
  void Tap(glm::vec2 p) {
    input.FeedTouchDown(0, p);
    input.FeedTouchUp(0, p);
    rt.Step(1.0f / 60);
    rt.Step(1.0f / 60);
  }
};

TEST_F(InputFieldFixture, TapFocusesTypingEditsSubmitEnds) {
  // Had this text been kept for later, it would appear in the field once the tap focuses it.
  input.FeedText("abc");  // nothing focused: dropped
  rt.Step(1.0f / 60);
  Tap({150, 120});
  ASSERT_TRUE(field->isFocused());
  input.FeedText("h\xC3\xA9");  // "hé"
  // The events are applied in the order fed, all in one step: the first backspace takes the "y",
  // the second the "é", and "i" then follows "h".
  input.FeedText("y");
  input.FeedBackspace();
  input.FeedBackspace();  // removes the two-byte é whole
  input.FeedText("i");
  rt.Step(1.0f / 60);
  EXPECT_EQ(field->text(), "hi");
  EXPECT_EQ(shown->text, "hi");
  EXPECT_TRUE(ended.empty());
  input.FeedSubmit();
  rt.Step(1.0f / 60);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"first:hi", "second:done"}));
  input.FeedText("x");
  rt.Step(1.0f / 60);
  EXPECT_EQ(field->text(), "hi") << "typing after the edit ended goes nowhere";
}

TEST_F(InputFieldFixture, TouchElsewhereEndsTheEditOnce) {
  Tap({150, 120});
  Tap({150, 120});  // tapping the focused field again keeps editing
  EXPECT_TRUE(ended.empty());
  // This point is outside the field, which covers 100 to 500 by 100 to 180. The edit ends with
  // nothing typed, hence the bare "first:".
  Tap({800, 800});
  EXPECT_EQ(ended, (std::vector<std::string>{"first:", "second:done"}));
  // With no edit running, another touch outside adds nothing; the count of 2 is one entry from
  // each listener.
  Tap({900, 900});
  EXPECT_EQ(ended.size(), 2u);
  field->characterLimit = 3;
  // The limit also cuts text set from code, on a field that is not focused.
  field->SetText("abcdef");
  EXPECT_EQ(field->text(), "abc");
}

}  // namespace
}  // namespace sr
