// Image: a coloured shape or a named sprite, optionally partly filled (bars, cooldown rings).
// The renderer draws `sprite` tinted by the colour when it is set, else the plain shape. Touches are
// tested against the visible shape (a circle catches only inside the circle), never the fill.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace sr {

enum class ImageShape {
  Rectangle,
  RoundedRectangle,  // corners of cornerRadius canvas units, clamped to half the shorter side
  Circle,            // the largest circle centred in the rect (diameter = the shorter side)
};

enum class FillMethod {
  Horizontal,  // shows the left fillAmount of the rect
  Radial,      // shows a pie of fillAmount * 360 degrees, clockwise from 12 o'clock
};

class Image : public Graphic {
 public:
  ImageShape shape = ImageShape::Rectangle;
  float cornerRadius = 0.0f;
  std::string sprite;  // texture name; "" draws the plain shape
  float fillAmount = 1.0f;  // [0, 1]; the renderer clamps
  FillMethod fillMethod = FillMethod::Horizontal;

  GraphicKind kind() const override { return GraphicKind::Image; }
};

}  // namespace sr
