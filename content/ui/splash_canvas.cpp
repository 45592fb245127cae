// The splash canvas: sky-blue backdrop with two soft discs, the title, the bar on a dark track.
#include "content/ui/splash_canvas.h"

#include "content/ui/ui_kit.h"
#include "content/ui/ui_names.h"
#include "engine/ui/canvas.h"

namespace content {

// Builds the splash hierarchy in one pass under a single canvas object: the backdrop and discs,
// then the text, then the loading bar. The slider sits on the track and points at the fill rect
// nested two levels below it. The manager goes on the canvas object itself and receives both
// options and that slider, which is how the bar gets its driver. The returned pointers refer to
// the same objects the manager is wired to.
SplashCanvas BuildSplashCanvas(sr::Runtime& rt, const SplashOptions& options) {
  using namespace ui_kit;
  SplashCanvas out;
  auto& canvasObject = rt.CreateGameObject(ui_names::SplashCanvas);
  canvasObject.AddComponent<sr::Canvas>();

  auto& back = Panel(rt, canvasObject, "Backdrop").AddComponent<sr::Image>();
  back.color = {0.27f, 0.62f, 1.0f, 1.0f};
  back.raycastTarget = false;
  Shape(rt, canvasObject, "Disc_Top", sr::ImageShape::Circle, {1.0f, 1.0f, 1.0f, 0.12f}, {0.15f, 0.85f}, {0, 0},
        {900, 900});
  Shape(rt, canvasObject, "Disc_Bottom", sr::ImageShape::Circle, {0.1f, 0.3f, 0.8f, 0.25f}, {0.9f, 0.2f}, {0, 0},
        {1100, 1100});
  Label(rt, canvasObject, "Title", "SQUAD", 210, Gold, {0.5f, 0.62f}, {0, 110}, {1060, 240}, 16);
  Label(rt, canvasObject, "Title_2", "RUN", 250, White, {0.5f, 0.62f}, {0, -120}, {1060, 280}, 18);
  Label(rt, canvasObject, "Loading_Label", "LOADING...", 56, White, {0.5f, 0.2f}, {0, 0}, {900, 90}, 5);

  auto& track = Shape(rt, canvasObject, ui_names::LoadingSlider, sr::ImageShape::RoundedRectangle,
                      {0.05f, 0.15f, 0.38f, 0.85f}, {0.5f, 0.15f}, {0, 0}, {780, 72}, 36);
  // Once the anchors below span the track, the negative size becomes an inset of 10 units a side:
  // 780x72 leaves 760x52, and the fill's radius of 26 is half that height.
  auto& area = Place(rt, track.gameObject(), "Fill_Area", {0.5f, 0.5f}, {0, 0}, {-20, -20});
  area.anchorMin = {0.0f, 0.0f};
  area.anchorMax = {1.0f, 1.0f};
  auto& fill = Shape(rt, area.gameObject(), "Fill", sr::ImageShape::RoundedRectangle, {0.55f, 0.95f, 0.25f, 1.0f},
                     {0.0f, 0.0f}, {0, 0}, {0, 0}, 26);
  auto* fillRect = fill.gameObject().GetComponent<sr::RectTransform>();
  // Both x anchors start on the left edge with no extra size, so the fill has full height and zero
  // width, matching the initial value of 0.
  fillRect->anchorMin = {0.0f, 0.0f};
  fillRect->anchorMax = {0.0f, 1.0f};
  fillRect->pivot = {0.0f, 0.5f};
  auto& slider = track.gameObject().AddComponent<sr::Slider>();
  slider.fillRect = fillRect;
  slider.interactable = false;  // a progress bar, not a control
  slider.SetValueWithoutNotify(0.0f);

  auto& manager = canvasObject.AddComponent<game::SplashScreen_Manager>();
  manager.SceneReloadTime = options.sceneReloadTime;
  manager.SceneToReload = options.sceneToReload;
  manager.LoadingSlider = &slider;

  out.canvas = &canvasObject;
  out.loadingSlider = &slider;
  out.manager = &manager;
  return out;
}

}  // namespace content
