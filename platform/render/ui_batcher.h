// UiBatcher: turns the frame's widget draw list into quads for the UI shader.
// Guarantees: quads keep the draw list's order (later on top); consecutive quads share one batch
// unless a sprite image needs a different texture, so a whole HUD of shapes and text is one draw.
// Screen items are placed in pixels; world-space items through their canvas's placement in the
// world (origin plus two axes per canvas unit). Rounded corners, circles and radial fills are
// evaluated per pixel from each quad's local coordinates; horizontal fills clip the quad.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/ui/ui_draw_list.h"
#include "platform/render/font_atlas.h"

namespace sr::gl {

struct UiVertex {
  glm::vec3 position;
  glm::vec2 local;
  glm::vec4 color;
  glm::vec4 color2;
  glm::vec4 shape;  // half size, radius, mode (0 shape, 1 text, 2 sprite)
  glm::vec4 extra;  // uv, fill amount | outline edge, radial flag
};

struct UiBatch {
  int firstQuad = 0;
  int quadCount = 0;
  int sprite = -1;  // texture slot for sprite quads, -1 when the batch has none
};

struct UiPlacement {
  glm::vec3 origin{0.0f};
  glm::vec3 axisX{1.0f, 0.0f, 0.0f};
  glm::vec3 axisY{0.0f, 1.0f, 0.0f};
};

class UiBatcher {
 public:
  explicit UiBatcher(const FontAtlas& font) : font_(font) {}

  void Clear();
  // Starts a new run of batches (a new draw: the renderer switches between world and screen).
  void BreakBatch();
  // sprite: texture slot of the image's sprite, or -1. caretVisible: draw an edit caret after the
  // text (a focused input field). Returns the number of quads added.
  int AddItem(const UiDrawItem& item, const UiPlacement& place, int sprite, bool caretVisible = false);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<UiBatch>& batches() const { return batches_; }
  int quadCount() const { return static_cast<int>(vertices_.size() / 4); }

 private:
  void AddQuad(const UiPlacement& place, glm::vec2 mn, glm::vec2 mx, glm::vec2 localMin, glm::vec2 localMax,
               glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color, glm::vec4 color2, glm::vec4 shape,
               glm::vec2 extraZw, int sprite);

  const FontAtlas& font_;
  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
  std::vector<GlyphQuad> glyphs_;
  bool forceBreak_ = true;
};

}  // namespace sr::gl
