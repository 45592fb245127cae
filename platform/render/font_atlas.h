// FontAtlas: a signed-distance glyph atlas baked from a TrueType font, and the text layout on it.
// Guarantees: ASCII 32..126 plus a few signs (× • … €) are baked once, as distance fields, so text
// is crisp at any size and can carry an outline up to kMaxOutline of the line height. Any other
// code point draws as '?'. Layout splits lines at '\n', applies kerning, and places the block in a
// rect by an alignment factor (0 left/bottom .. 1 right/top); positions are y-up.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/rect.h"

namespace sr {
class BlobCache;
class BlobReader;
class BlobWriter;
}

namespace sr::gl {

struct GlyphQuad {
  glm::vec2 min, max;      // placed quad, y up
  glm::vec2 uvMin, uvMax;  // uvMin at the quad's min corner
};

class FontAtlas {
 public:
  // Throws std::runtime_error when the font cannot be read or parsed.
  explicit FontAtlas(const std::string& ttfPath);
  // The same atlas, taken from `cache` when it holds one baked from the same font bytes with the
  // same settings (and stored there after baking otherwise).
  static FontAtlas Load(const std::string& ttfPath, const BlobCache& cache);

  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr float kMaxOutline = 0.14f;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // one byte per texel, rows as uploaded

  // Distance-field value at the glyph edge (0..1), and how much the value falls per line height
  // outside it: an outline of w line heights ends at edge - w * falloffPerLine.
  float edgeValue() const { return edge_; }
  float falloffPerLine() const { return falloffPerLine_; }

  // Width of the widest line of `text` at a line height of `lineHeight`.
  float MeasureWidth(std::string_view text, float lineHeight) const;
  // Appends one quad per visible glyph (out is not cleared).
  void Layout(std::string_view text, float lineHeight, const Rect& rect, glm::vec2 align,
              std::vector<GlyphQuad>& out) const;

 private:
  struct Glyph {
    glm::vec2 offset{0.0f};  // quad min relative to the pen, bake pixels, y up
    glm::vec2 size{0.0f};
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    float advance = 0.0f;
    bool visible = false;
  };
  FontAtlas() = default;
  void Bake(const std::vector<unsigned char>& ttf, const std::string& ttfPath);
  void Encode(BlobWriter& out) const;
  bool Decode(BlobReader& in);
  int Slot(std::uint32_t codepoint) const;
  float LineWidth(std::string_view line, float k) const;

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint32_t> codepoints_;
  std::vector<Glyph> glyphs_;
  std::vector<float> kern_;  // slot x slot, bake pixels
  float bakeSize_ = 64.0f;
  float ascent_ = 0.0f, lineStep_ = 0.0f;
  float edge_ = 0.0f, falloffPerLine_ = 0.0f;
};

// Decodes one UTF-8 code point at text[i] and advances i; malformed bytes read as U+FFFD.
std::uint32_t NextCodepoint(std::string_view text, std::size_t& i);

}  // namespace sr::gl
