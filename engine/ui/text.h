// Text: a label. fontSize is the line height in canvas units (the renderer multiplies it by the
// layout scale); the string is laid out inside the RectTransform's rect at `alignment`, with an
// outline of outlineWidth canvas units when the width is above zero.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace sr {

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
 public:
  // Labels do not take touches unless asked to, so a HUD number never blocks steering.
  Text() {
    color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    raycastTarget = false;
  }

  std::string text;
  float fontSize = 48.0f;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 0.0f;

  GraphicKind kind() const override { return GraphicKind::Text; }

  // Where the alignment puts the text inside its rect on each axis: 0 left/bottom, 0.5 centre,
  // 1 right/top.
  static glm::vec2 AlignmentFactor(TextAlignment a) {
    const int i = static_cast<int>(a);
    return {0.5f * static_cast<float>(i % 3), 1.0f - 0.5f * static_cast<float>(i / 3)};
  }
};

}  // namespace sr
