// UiBatcher. Text outlines are drawn by the same quad as the fill: the shader reads the distance
// field twice (edge and outer edge), so an outlined label costs nothing extra.
#include "platform/render/ui_batcher.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace sr::gl {

void UiBatcher::Clear() {
  vertices_.clear();
  batches_.clear();
  forceBreak_ = true;
}

// Only sets a flag; the next AddQuad opens the batch. Repeated calls, or a call with nothing after
// it, therefore leave no empty batch.
void UiBatcher::BreakBatch() { forceBreak_ = true; }

void UiBatcher::AddQuad(const UiPlacement& place, glm::vec2 mn, glm::vec2 mx, glm::vec2 localMin, glm::vec2 localMax,
                        glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color, glm::vec4 color2, glm::vec4 shape,
                        glm::vec2 extraZw, int sprite) {
  const int quad = quadCount();
  // A quad without a sprite fits any batch, and a batch without one adopts the first sprite it
  // meets. Sprites -1, 3, -1, 3, 5 make two batches: the first four quads with 3, then one with 5.
  if (forceBreak_ || batches_.empty() || (sprite >= 0 && batches_.back().sprite >= 0 && batches_.back().sprite != sprite)) {
    batches_.push_back({quad, 0, sprite});
    forceBreak_ = false;
  }
  UiBatch& b = batches_.back();
  if (sprite >= 0) b.sprite = sprite;
  ++b.quadCount;
  // Exactly four vertices per quad, in order around the rectangle; quadCount() and firstQuad
  // depend on that four.
  const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const glm::vec2& c : corners) {
    const glm::vec2 p = glm::mix(mn, mx, c);
    UiVertex v;
    v.position = place.origin + place.axisX * p.x + place.axisY * p.y;
    v.local = glm::mix(localMin, localMax, c);
    v.color = color;
    v.color2 = color2;
    v.shape = shape;
    // extraZw is equal at all four corners, so it reaches each pixel unchanged while the uv
    // varies.
    v.extra = glm::vec4(glm::mix(uvMin, uvMax, c), extraZw);
    vertices_.push_back(v);
  }
}

int UiBatcher::AddItem(const UiDrawItem& item, const UiPlacement& place, int sprite, bool caretVisible) {
  const int before = quadCount();
  const Rect& r = item.drawRect;
  if (r.size.x <= 0.0f || r.size.y <= 0.0f) return 0;
  if (item.color.a <= 0.0f && item.graphic->kind() == GraphicKind::Image) return 0;

  if (item.graphic->kind() == GraphicKind::Image) {
    const auto& img = static_cast<const Image&>(*item.graphic);
    glm::vec2 mn = r.min, mx = r.max();
    glm::vec2 half = r.size * 0.5f;
    float radius = 0.0f;
    if (img.shape == ImageShape::Circle) {
      // A circle uses the largest centred square: a 100 x 40 rectangle gives a 40 x 40 quad with
      // radius 20.
      const float h = std::min(half.x, half.y);
      const glm::vec2 c = r.center();
      half = glm::vec2(h);
      mn = c - half;
      mx = c + half;
      radius = h;
    } else if (img.shape == ImageShape::RoundedRectangle) {
      // Capped at the shorter half side, since the shader subtracts the radius from the half size
      // and that must not go negative.
      radius = std::clamp(img.cornerRadius * std::min(item.scale.x, item.scale.y), 0.0f, std::min(half.x, half.y));
    }
    const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) return 0;
    const float mode = sprite >= 0 ? 2.0f : 0.0f;
    const glm::vec4 shape(half, radius, mode);
    glm::vec2 localMax = half, uvMax(1.0f);
    bool radial = img.fillMethod == FillMethod::Radial && fill < 1.0f;
    if (img.fillMethod == FillMethod::Horizontal && fill < 1.0f) {
      // Quad, local coordinates and uv are cut together. With half.x = 50 and fill 0.25, the quad
      // is 25 wide and local x runs from -50 to -25. The shape keeps its full half size, so the
      // cut end is straight and the sprite is not squeezed.
      mx.x = mn.x + (mx.x - mn.x) * fill;
      localMax.x = -half.x + 2.0f * half.x * fill;
      uvMax.x = fill;
    }
    AddQuad(place, mn, mx, -half, localMax, glm::vec2(0.0f), uvMax, item.color, item.color, shape,
            {fill, radial ? 1.0f : 0.0f}, sprite);
    return quadCount() - before;
  }

  const auto& text = static_cast<const Text&>(*item.graphic);
  const float lineHeight = text.fontSize * item.scale.y;
  if (lineHeight <= 0.0f) return 0;
  glyphs_.clear();
  font_.Layout(text.text, lineHeight, r, Text::AlignmentFactor(text.alignment), glyphs_);
  // The width becomes a fraction of the line height, the unit falloffPerLine() works in: width 2
  // at font size 40 is 0.05. The early return above keeps this division from meeting zero.
  const float outline = std::clamp(text.outlineWidth * item.scale.y / lineHeight, 0.0f, FontAtlas::kMaxOutline);
  const float edge = font_.edgeValue();
  const float outerEdge = outline > 0.0f ? edge - outline * font_.falloffPerLine() : edge;
  // Without an outline both edges and both colours coincide, so the same shader path draws plain
  // text with no foreign tint at its rim.
  glm::vec4 outlineColor = outline > 0.0f ? text.outlineColor : item.color;
  if (outline > 0.0f) outlineColor.a *= item.color.a;
  const glm::vec4 shape(0.0f, 0.0f, 0.0f, 1.0f);
  // The 0.02 floor keeps the outer threshold above zero; at zero, empty parts of the glyph quad
  // would be painted half opaque.
  for (const GlyphQuad& g : glyphs_)
    AddQuad(place, g.min, g.max, g.min, g.max, g.uvMin, g.uvMax, item.color, outlineColor, shape,
            {std::max(outerEdge, 0.02f), 0.0f}, -1);
  if (caretVisible) {
    const float right = glyphs_.empty() ? r.min.x + Text::AlignmentFactor(text.alignment).x * r.size.x
                                        : glyphs_.back().max.x - lineHeight * 0.12f;
    const float cy = r.center().y;
    // The caret is at least 2 units wide. At line height 40 it is 3.2 wide and 33.6 tall, and its
    // centre sits two half widths past the text, leaving a gap of one.
    const glm::vec2 half(std::max(lineHeight * 0.04f, 1.0f), lineHeight * 0.42f);
    const glm::vec2 c(right + half.x * 2.0f, cy);
    // Mode 0 with radius 0 is a plain rectangle, and sprite -1 lets it join the text's batch.
    AddQuad(place, c - half, c + half, -half, half, glm::vec2(0.0f), glm::vec2(1.0f), item.color, item.color,
            glm::vec4(half, 0.0f, 0.0f), {1.0f, 0.0f}, -1);
  }
  return quadCount() - before;
}

}  // namespace sr::gl
