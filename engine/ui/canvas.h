// Canvas: the root of a tree of widgets and how its units map to pixels.
// Screen space: the canvas is laid out in "canvas units" on a 1080x1920 reference resolution and
// scaled to the window (see ScaleFactor); pixels have their origin at the bottom-left, y up.
// World space: the canvas is a flat label on its 3D object, worldSize canvas units across, centred
// on the object, drawn facing the camera; it draws but never takes touches. Every awake canvas is
// listed in its runtime's Canvases, so the widgets are found without walking the scene.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/core/awake_list.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/ui/rect.h"

namespace sr {

enum class CanvasRenderMode { ScreenSpace, WorldSpace };

class Canvas : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;

  // Screen space. The scale factor blends the width ratio and the height ratio in log space:
  //   scale = 2 ^ mix(log2(screen.x / ref.x), log2(screen.y / ref.y), matchWidthOrHeight)
  // so 0 keeps the reference width on screen, 1 keeps the reference height (the default: the
  // portrait layout keeps its vertical rhythm and gains or loses width on other aspect ratios).
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 1.0f;

  // Draw order between canvases: higher draws later, on top, and is hit-tested first. Canvases with
  // the same order draw in the order they were created.
  int sortingOrder = 0;

  // Screen space: keep the strips of ScreenInsets free (widgets are laid out above the banner).
  // A canvas drawn in such a strip itself (the banner) sets this to false.
  bool respectInsets = true;

  // World space: the canvas rect is worldSize canvas units, centred on the object; one canvas unit is
  // worldUnitsPerUnit world units. With faceCamera the renderer turns the quad to face the camera,
  // otherwise it lies in the object's local XY plane.
  glm::vec2 worldSize{400.0f, 100.0f};
  float worldUnitsPerUnit = 0.01f;
  bool faceCamera = true;

  bool isScreenSpace() const { return renderMode == CanvasRenderMode::ScreenSpace; }

  // Pixels per canvas unit on a screen of this size (1 for a world-space canvas).
  float ScaleFactor(glm::ivec2 screenPx) const;
  // The root rect every top-level RectTransform is laid out in, in canvas units: (0,0) to the
  // screen size divided by the scale for screen space, less the bottom inset when it respects
  // insets; worldSize centred on 0 for world space.
  Rect CanvasRect(glm::ivec2 screenPx) const;

  void Awake() override;
  void OnDestroy() override;
};

// Every awake Canvas of a runtime, in the order they woke; a destroyed one is gone (or reads as
// empty). Whether a canvas draws (enabled, on an active object) is for the reader to check.
class Canvases : public AwakeList<Canvas> {};

}  // namespace sr
