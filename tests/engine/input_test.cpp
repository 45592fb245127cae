// Input: the touch snapshot and its phases, the axis, touches over widgets, clicks, and the input
// script driving all of it through the same feed path as a finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui_test_scene.h"

namespace sr {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct InputFixture : ::testing::Test {
  Runtime rt;
  Input& input = rt.GetOrAddSystem<Input>();

  const Touch& Only() {
    EXPECT_EQ(input.touchCount(), 1);
    return input.GetTouch(0);
  }
};

TEST_F(InputFixture, PhasesAndDeltasFrameByFrame) {
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_THROW(input.GetTouch(0), std::out_of_range);

  input.FeedTouchDown(3, {100, 200});
  EXPECT_EQ(input.touchCount(), 0) << "feeds wait for the next frame";
  rt.Step(kDt);
  EXPECT_EQ(Only().fingerId, 3);
  EXPECT_EQ(Only().phase, TouchPhase::Began);
  EXPECT_EQ(Only().deltaPosition, glm::vec2(0.0f));

  rt.Step(kDt);
  EXPECT_EQ(Only().phase, TouchPhase::Stationary);

  input.FeedTouchMove(3, {110, 200});
  input.FeedTouchMove(3, {130, 190});  // two moves in one frame coalesce
  rt.Step(kDt);
  EXPECT_EQ(Only().phase, TouchPhase::Moved);
  EXPECT_EQ(Only().position, glm::vec2(130, 190));
  EXPECT_EQ(Only().deltaPosition, glm::vec2(30, -10));

  rt.Step(kDt);
  EXPECT_EQ(Only().phase, TouchPhase::Stationary);
  EXPECT_EQ(Only().deltaPosition, glm::vec2(0.0f)) << "delta is per frame, not since the last move";

  input.FeedTouchMove(3, {130, 190});  // moved nowhere
  rt.Step(kDt);
  EXPECT_EQ(Only().phase, TouchPhase::Stationary);

  input.FeedTouchUp(3, {140, 195});
  rt.Step(kDt);
  EXPECT_EQ(Only().phase, TouchPhase::Ended);
  EXPECT_EQ(Only().deltaPosition, glm::vec2(10, 5));
  rt.Step(kDt);
  EXPECT_EQ(input.touchCount(), 0);

  input.FeedTouchMove(3, {1, 1});  // no such touch
  input.FeedTouchUp(3, {1, 1});
  rt.Step(kDt);
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputFixture, DownAndUpInOneFrameStillShowBegan) {
  input.FeedTouchDown(0, {10, 10});
  input.FeedTouchMove(0, {20, 10});
  input.FeedTouchUp(0, {30, 10});
  input.FeedTouchDown(0, {500, 500});  // the same finger again, all before one frame
  std::vector<TouchPhase> phases;
  std::vector<glm::vec2> positions;
  for (int i = 0; i < 5; ++i) {
    rt.Step(kDt);
    if (input.touchCount() == 0) break;
    phases.push_back(Only().phase);
    positions.push_back(Only().position);
  }
  // The move and the up after the Began frame land together: Ended carries the last position.
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                             TouchPhase::Stationary, TouchPhase::Stationary}));
  EXPECT_EQ(positions[0], glm::vec2(10, 10));
  EXPECT_EQ(positions[1], glm::vec2(30, 10));
  EXPECT_EQ(positions[2], glm::vec2(500, 500));
}

TEST_F(InputFixture, FingersAreIndependentAndCancelEndsWithoutClick) {
  input.FeedTouchDown(0, {10, 10});
  rt.Step(kDt);
  input.FeedTouchDown(1, {50, 50});
  input.FeedTouchMove(0, {15, 10});
  rt.Step(kDt);
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
  input.FeedTouchCancel(0);
  rt.Step(kDt);
  EXPECT_EQ(input.FindTouch(0)->phase, TouchPhase::Canceled);
  rt.Step(kDt);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 1);
}

TEST_F(InputFixture, AxisIsClampedAndHeldUntilFedAgain) {
  input.FeedAxis(-3.0f);
  EXPECT_EQ(input.horizontalAxis(), 0.0f);
  rt.Step(kDt);
  EXPECT_EQ(input.horizontalAxis(), -1.0f);
  rt.Step(kDt);
  EXPECT_EQ(input.horizontalAxis(), -1.0f);
  input.FeedAxis(0.25f);
  rt.Step(kDt);
  EXPECT_EQ(input.horizontalAxis(), 0.25f);
  input.SetScreenSize(720, 1280);
  EXPECT_EQ(input.screenSize(), glm::ivec2(720, 1280));
}

// A screen with a button, a plain panel, a see-through image and empty space; 1080x1920 pixels
// is the reference resolution, so pixels equal canvas units.
struct WidgetFixture : InputFixture {
  GameObject& canvas = test::MakeCanvas(rt);
  int clicks = 0;
  Button& button = test::MakeButton(rt, canvas, "Play", {100, 100}, {200, 100}, &clicks);
  Image& panel = test::MakeImage(rt, canvas, "Panel", {500, 500}, {200, 200});
  Image& glass = test::MakeImage(rt, canvas, "Glass", {800, 800}, {200, 200});
  WidgetFixture() { glass.raycastTarget = false; }

  // One tap at p: down, then up at q the next frame. Returns whether the touch was over UI.
  bool Touch(glm::vec2 p, glm::vec2 q) {
    input.FeedTouchDown(0, p);
    rt.Step(kDt);
    const bool over = input.IsTouchOverUI(0);
    EXPECT_EQ(over, input.GetTouch(0).overUI);
    input.FeedTouchUp(0, q);
    rt.Step(kDt);
    rt.Step(kDt);
    return over;
  }
};

TEST_F(WidgetFixture, TouchesOnWidgetsBelongToTheUi) {
  struct Case {
    const char* where;
    glm::vec2 at;
    bool overUI;
  } cases[] = {
      {"button", {150, 150}, true},   {"button corner", {300, 200}, true}, {"plain panel", {600, 600}, true},
      {"see-through image", {900, 900}, false}, {"empty screen", {50, 1500}, false},
  };
  for (const Case& k : cases) EXPECT_EQ(Touch(k.at, k.at), k.overUI) << k.where;
  EXPECT_EQ(input.IsTouchOverUI(0), false) << "no touch, nothing over UI";

  // Over UI holds for the whole touch, even after it slides off the widget.
  input.FeedTouchDown(0, {150, 150});
  rt.Step(kDt);
  input.FeedTouchMove(0, {50, 1500});
  rt.Step(kDt);
  EXPECT_TRUE(input.IsTouchOverUI(0));
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
}

TEST_F(WidgetFixture, ClickOnlyWhenReleasedOnTheButton) {
  struct Case {
    const char* what;
    glm::vec2 down, up;
    int clicks;
  } cases[] = {
      {"down and up on it", {150, 150}, {160, 140}, 1},
      {"slid off before release", {150, 150}, {600, 1500}, 0},
      {"began elsewhere, released on it", {600, 1500}, {150, 150}, 0},
      {"released on a panel over nothing of its own", {150, 150}, {600, 600}, 0},
  };
  for (const Case& k : cases) {
    clicks = 0;
    Touch(k.down, k.up);
    EXPECT_EQ(clicks, k.clicks) << k.what;
  }
}

TEST_F(WidgetFixture, PressedWhileHeldOverTheButton) {
  input.FeedTouchDown(0, {150, 150});
  rt.Step(kDt);
  EXPECT_TRUE(button.pressed());
  EXPECT_EQ(button.CurrentScale(), button.pressedScale);
  input.FeedTouchMove(0, {600, 1500});
  rt.Step(kDt);
  EXPECT_FALSE(button.pressed()) << "slid off";
  input.FeedTouchMove(0, {150, 150});
  rt.Step(kDt);
  EXPECT_TRUE(button.pressed()) << "slid back on";
  rt.Step(kDt);
  EXPECT_TRUE(button.pressed()) << "still held";
  input.FeedTouchUp(0, {150, 150});
  rt.Step(kDt);
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetFixture, TopmostOfOverlappingButtonsWins) {
  int under = 0, over = 0, front = 0;
  Button& a = test::MakeButton(rt, canvas, "Under", {100, 1000}, {300, 300}, &under);
  test::MakeButton(rt, canvas, "Over", {200, 1100}, {300, 300}, &over);  // later sibling draws on top
  GameObject& popup = test::MakeCanvas(rt, "Popup", 10);                 // a higher canvas is above both
  test::MakeButton(rt, popup, "Front", {450, 1250}, {200, 200}, &front);
  // A child of the bottom button draws after its parent but before the later sibling.
  test::MakeImage(rt, a.gameObject(), "UnderIcon", {0, 0}, {300, 300});

  Touch({150, 1050}, {150, 1050});  // only Under there
  Touch({250, 1150}, {250, 1150});  // overlap of Under and Over
  Touch({475, 1275}, {475, 1275});  // all three
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(front, 1);

  // The icon is the hit graphic but the touch belongs to the button above it in the hierarchy.
  popup.SetActive(false);
  Touch({475, 1275}, {475, 1275});
  EXPECT_EQ(over, 2);
}

TEST_F(WidgetFixture, InactiveDisabledAndNonInteractableWidgets) {
  int below = 0;
  // A button under Play, so we can see where an ignored touch goes.
  Button& back = test::MakeButton(rt, canvas, "Back", {100, 100}, {200, 100}, &below);
  back.transform().SetParent(nullptr);
  back.transform().SetParent(&canvas.transform(), false);
  button.transform().SetParent(nullptr);
  button.transform().SetParent(&canvas.transform(), false);  // Play is now the last child, on top

  Touch({150, 150}, {150, 150});
  ASSERT_EQ(clicks, 1);
  ASSERT_EQ(below, 0);

  button.gameObject().SetActive(false);
  EXPECT_TRUE(Touch({150, 150}, {150, 150}));
  EXPECT_EQ(below, 1) << "an inactive button lets the touch through";
  button.gameObject().SetActive(true);

  button.GetComponent<Image>()->SetEnabled(false);
  Touch({150, 150}, {150, 150});
  EXPECT_EQ(below, 2) << "a button whose graphic is disabled takes no touch";
  button.GetComponent<Image>()->SetEnabled(true);

  button.SetEnabled(false);
  EXPECT_TRUE(Touch({150, 150}, {150, 150})) << "its image still covers what is below";
  EXPECT_EQ(below, 2);
  EXPECT_EQ(clicks, 1) << "a disabled button component does not click";
  button.SetEnabled(true);

  button.interactable = false;
  EXPECT_TRUE(Touch({150, 150}, {150, 150}));
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(clicks, 1) << "non-interactable";
  EXPECT_EQ(below, 2);
  button.interactable = true;

  // Made non-interactable while held: no click on release.
  input.FeedTouchDown(0, {150, 150});
  rt.Step(kDt);
  button.interactable = false;
  input.FeedTouchUp(0, {150, 150});
  rt.Step(kDt);
  EXPECT_EQ(clicks, 1);
  button.interactable = true;
  canvas.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_FALSE(Touch({150, 150}, {150, 150})) << "a disabled canvas neither draws nor takes touches";
  EXPECT_EQ(clicks + below, 3);
}

// Records the frame's order of events, to show clicks run in the input phase.
struct Recorder : Component {
  std::vector<std::string>* log = nullptr;
  void Update() override { log->push_back("update"); }
};

TEST_F(WidgetFixture, HandlersRunInOrderDuringTheInputPhase) {
  std::vector<std::string> log;
  button.onClick.AddUnowned([&] { log.push_back("first"); });
  button.onClick.AddUnowned([&] {
    log.push_back("second");
    button.gameObject().SetActive(false);  // a click may hide its own button
  });
  rt.CreateGameObject("rec").AddComponent<Recorder>().log = &log;
  rt.Step(kDt);
  log.clear();
  input.FeedTouchDown(0, {150, 150});
  input.FeedTouchDown(1, {160, 160});
  rt.Step(kDt);
  input.FeedTouchUp(0, {150, 150});
  input.FeedTouchUp(1, {160, 160});  // the second finger ends the same frame, after the button hid
  rt.Step(kDt);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "first", "second", "update"}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetFixture, LayoutFollowsTheScreenSizeForHitTests) {
  input.SetScreenSize(540, 960);  // half size: Play now covers (50,50)-(150,100) in pixels
  EXPECT_FALSE(Touch({200, 120}, {200, 120}));
  EXPECT_TRUE(Touch({60, 60}, {60, 60}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetFixture, CircleImagesCatchOnlyInsideTheCircle) {
  Image& round = test::MakeImage(rt, canvas, "Round", {100, 1400}, {200, 200});
  round.shape = ImageShape::Circle;
  EXPECT_TRUE(Touch({200, 1500}, {200, 1500}));
  EXPECT_FALSE(Touch({110, 1410}, {110, 1410})) << "the rect's corner is outside the circle";
  round.shape = ImageShape::RoundedRectangle;
  round.cornerRadius = 50;
  EXPECT_FALSE(Touch({105, 1405}, {105, 1405}));
  EXPECT_TRUE(Touch({130, 1430}, {130, 1430}));
  EXPECT_TRUE(Touch({105, 1500}, {105, 1500}));
}

TEST_F(WidgetFixture, WorldCanvasesDrawButTakeNoTouches) {
  GameObject& label = rt.CreateGameObject("WallLabel");
  Canvas& world = label.AddComponent<Canvas>();
  world.renderMode = CanvasRenderMode::WorldSpace;
  world.worldSize = {2000, 2000};
  world.sortingOrder = 100;
  int worldClicks = 0;
  test::MakeButton(rt, label, "WorldButton", {0, 0}, {2000, 2000}, &worldClicks);
  EXPECT_FALSE(Touch({50, 1500}, {50, 1500}));
  EXPECT_EQ(worldClicks, 0);
  UiDrawList list;
  list.Build(rt, {540, 960});
  const UiDrawItem& last = list.items().back();
  EXPECT_EQ(last.canvas, &world);
  EXPECT_EQ(last.rect.min, glm::vec2(-1000, -1000)) << "canvas units, centred on the object, unscaled by the screen";
  EXPECT_EQ(last.rect.size, glm::vec2(2000, 2000));
}

// ---------------------------------------------------------------- input script

TEST_F(WidgetFixture, ScriptClicksANamedButtonThroughTheTouchPath) {
  InputScript& script = InputScript::Of(rt);
  EXPECT_EQ(&script, &InputScript::Of(rt));
  script.Click(0.5f, "Play");
  std::vector<TouchPhase> phases;
  bool wasOverUI = false;
  for (int f = 0; f < 60; ++f) {
    rt.Step(kDt);
    if (input.touchCount() == 1) {
      phases.push_back(input.GetTouch(0).phase);
      wasOverUI = wasOverUI || input.GetTouch(0).overUI;
      if (phases.size() == 1) {
        EXPECT_NEAR(rt.time().unscaledTime, 0.5f, 1e-4f);
      }
      EXPECT_EQ(input.GetTouch(0).position, glm::vec2(200, 150)) << "the button's centre";
    }
  }
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
  EXPECT_TRUE(wasOverUI);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(script.idle());

  // Covered by a panel, a scripted click lands on the panel, as a finger would.
  Image& cover = test::MakeImage(rt, canvas, "Cover", {0, 0}, {1080, 1920});
  script.Click(rt.time().unscaledTime, "Play");
  for (int f = 0; f < 5; ++f) rt.Step(kDt);
  EXPECT_EQ(clicks, 1);
  cover.gameObject().SetActive(false);

  LogCapture log;
  script.Click(0.0f, "Missing");  // in the past: runs next frame
  rt.Step(kDt);
  EXPECT_EQ(script.missedClicks(), 1);
  EXPECT_EQ(log.ErrorCount(), 1);
}

TEST_F(WidgetFixture, ScriptCommandsAddedWhileRunning) {
  InputScript& script = InputScript::Of(rt);
  // A bot reacting to what it sees: each click schedules the next one a little later.
  button.onClick.AddUnowned([&] {
    if (clicks < 3) script.Click(rt.time().unscaledTime + 0.1f, "Play");
  });
  script.Click(0.0f, "Play");
  for (int f = 0; f < 60; ++f) rt.Step(kDt);
  EXPECT_EQ(clicks, 3);
  EXPECT_TRUE(script.idle());
}

TEST_F(InputFixture, ScriptDragMovesAlongTheLineAndSteers) {
  InputScript& script = InputScript::Of(rt);
  script.Drag(0.1f, {100, 500}, {400, 500}, 0.5f, 2).Axis(0.2f, 0.5f);
  std::vector<Touch> seen;
  double beganAt = -1.0, endedAt = -1.0;
  for (int f = 0; f < 90; ++f) {
    rt.Step(kDt);
    if (input.touchCount() == 0) continue;
    const Touch t = input.GetTouch(0);
    seen.push_back(t);
    if (t.phase == TouchPhase::Began) beganAt = rt.time().unscaledTime;
    if (t.phase == TouchPhase::Ended) endedAt = rt.time().unscaledTime;
  }
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front().phase, TouchPhase::Began);
  EXPECT_EQ(seen.front().position, glm::vec2(100, 500));
  EXPECT_EQ(seen.back().phase, TouchPhase::Ended);
  EXPECT_EQ(seen.back().position, glm::vec2(400, 500));
  EXPECT_NEAR(beganAt, 0.1f, 1e-3f);
  EXPECT_NEAR(endedAt, 0.6f, kDt + 1e-3f);
  float sum = 0.0f;
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].fingerId, 2);
    EXPECT_FALSE(seen[i].overUI) << "nothing on screen: the drag steers";
    EXPECT_GT(seen[i].position.x, seen[i - 1].position.x) << "moves every frame, forward";
    EXPECT_EQ(seen[i].position.y, 500.0f);
    sum += seen[i].deltaPosition.x;
  }
  EXPECT_NEAR(sum, 300.0f, 1e-3f) << "the deltas add up to the drag";
  EXPECT_EQ(input.horizontalAxis(), 0.5f);
  EXPECT_TRUE(script.idle());
}

TEST_F(WidgetFixture, ScriptDragOnASliderDragsIt) {
  Image& track = test::MakeImage(rt, canvas, "Volume", {100, 1600}, {400, 50});
  Slider& slider = track.gameObject().AddComponent<Slider>();
  std::vector<float> values;
  slider.onValueChanged.AddUnowned([&](float v) { values.push_back(v); });
  InputScript::Of(rt).Drag(0.0f, {100, 1625}, {400, 1625}, 0.25f).TouchDown(1.0f, {600, 1625}).TouchUp(1.1f, {600, 1625});
  for (int f = 0; f < 90; ++f) rt.Step(kDt);
  ASSERT_GE(values.size(), 3u);
  EXPECT_NEAR(values.back(), 0.75f, 1e-4f) << "the later touch off the slider changes nothing";
  for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
}

}  // namespace
}  // namespace sr
