// FontAtlas: stb_truetype's SDF rasteriser (its implementation is compiled here, once). The field
// spans kPad bake pixels around each glyph; the edge sits high in the byte range because outlines
// grow outwards and need most of it. The glyphs' fields and the kerning rows are computed on several
// cores (each worker writes only its own glyphs and rows) and packed in code point order, so the
// atlas is the same byte for byte whatever the number of workers.
#define STB_TRUETYPE_IMPLEMENTATION
#include "platform/render/font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "engine/core/blob_cache.h"
#include "engine/core/parallel_for.h"

namespace sr::gl {

namespace {
// Bakes a font into one single-channel distance-field texture with its metrics, and turns text
// into textured quads. The constructor bakes directly; Load goes through the blob cache and either
// bakes or decodes, and both ways fill the same members. Glyphs, code points and both sides of the
// kerning table share one slot order, which Slot maps characters to. Measuring and layout decode
// the text, look up slots and add kerning and advances in bake pixels, scaled by line height over
// bake size.
constexpr int kPad = 10;
constexpr unsigned char kOnEdge = 180;
// 180 / 10 gives 18 byte units per pixel: the field falls to 0 ten pixels outside the edge and
// saturates about 4 pixels inside it.
constexpr float kDistScale = static_cast<float>(kOnEdge) / kPad;  // byte units per bake pixel
constexpr int kAtlasSize = 1024;
// These take the slots after ASCII. 0xFFFD has to stay, as NextCodepoint returns it for malformed
// text; without it such text would show as a question mark.
constexpr std::uint32_t kExtra[] = {0x00D7, 0x2022, 0x2026, 0x20AC, 0xFFFD};

// The 95 printable ASCII characters must come first and without gaps, because Slot finds them by
// subtracting 32.
std::vector<std::uint32_t> Codepoints() {
  std::vector<std::uint32_t> all;
  for (std::uint32_t c = 32; c < 127; ++c) all.push_back(c);
  for (std::uint32_t c : kExtra) all.push_back(c);
  return all;
}

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// One glyph as stb returns it, with the advance still in font units. sdf is stb's allocation,
// released by FreeAll in Bake, and is null for a glyph without an outline, such as the space.
struct Baked {
  unsigned char* sdf = nullptr;
  int w = 0, h = 0, xoff = 0, yoff = 0, advance = 0;
};
}  // namespace

// The caller must make sure i is inside s. At least one byte is consumed per call, so loops over a
// string end even on malformed input. The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = 0;
  std::uint32_t cp = 0;
  if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1Fu; }
  else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0Fu; }
  else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07u; }
  else return 0xFFFD;
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed; the next call reads it as a start of its
    // own, so a valid character after a cut-off one survives.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
  }
  return cp;
}

namespace {
std::vector<unsigned char> ReadFont(const std::string& ttfPath) {
  std::ifstream in(ttfPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open font " + ttfPath);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

FontAtlas::FontAtlas(const std::string& ttfPath) { Bake(ReadFont(ttfPath), ttfPath); }

FontAtlas FontAtlas::Load(const std::string& ttfPath, const BlobCache& cache) {
  const std::vector<unsigned char> ttf = ReadFont(ttfPath);
  // Everything the bake reads: the font's bytes and the settings above.
  std::uint64_t key = HashBytes(ttf.data(), ttf.size());
  for (std::uint64_t v : {std::uint64_t{kPad}, std::uint64_t{kOnEdge}, std::uint64_t{kAtlasSize},
                          std::uint64_t{std::bit_cast<std::uint32_t>(FontAtlas().bakeSize_)}})
    key = HashCombine(key, v);
  // A change to the character list must change the key as well, or an atlas with other slots would
  // be looked up under it.
  for (std::uint32_t c : kExtra) key = HashCombine(key, c);
  return cache.GetOrMake(
      "glyph-atlas", key,
      [&] {
        FontAtlas atlas;
        atlas.Bake(ttf, ttfPath);
        return atlas;
      },
      [](const FontAtlas& atlas) {
        BlobWriter out;
        atlas.Encode(out);
        return out;
      },
      [](std::span<const std::uint8_t> bytes) -> std::optional<FontAtlas> {
        BlobReader in(bytes);
        FontAtlas atlas;
        // Bytes left over after decoding count as a failure, just like missing ones.
        if (!atlas.Decode(in) || !in.done()) return std::nullopt;
        return atlas;
      });
}

void FontAtlas::Bake(const std::vector<unsigned char>& ttf, const std::string& ttfPath) {
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
    throw std::runtime_error("cannot parse font " + ttfPath);

  // This scale maps ascent minus descent to bakeSize_ pixels, which is why Layout can take
  // bakeSize_ * k as the height of one line. Descent is negative in the font's metrics, hence the
  // subtraction in lineStep_.
  const float scale = stbtt_ScaleForPixelHeight(&info, bakeSize_);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale;
  lineStep_ = static_cast<float>(ascent - descent + gap) * scale;

  codepoints_ = Codepoints();

  std::vector<Baked> baked(codepoints_.size());
  ParallelFor(baked.size(), [&](std::size_t i) {
    Baked& b = baked[i];
    const int cp = static_cast<int>(codepoints_[i]);
    int lsb = 0;
    stbtt_GetCodepointHMetrics(&info, cp, &b.advance, &lsb);
    b.sdf = stbtt_GetCodepointSDF(&info, scale, cp, kPad, kOnEdge, kDistScale, &b.w, &b.h, &b.xoff, &b.yoff);
  });
  // Releases the fields on every way out of the packing below, including the throw when the atlas
  // is full.
  struct FreeAll {
    std::vector<Baked>& baked;
    ~FreeAll() {
      for (Baked& b : baked) stbtt_FreeSDF(b.sdf, nullptr);
    }
  } freeAll{baked};

  width_ = kAtlasSize;
  height_ = kAtlasSize;
  pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
  // Packing starts one pixel in and leaves a pixel between glyphs, so filtered sampling at a
  // glyph's border does not pick up its neighbour.
  int penX = 1, penY = 1, rowH = 0;
  for (const Baked& b : baked) {
    Glyph g;
    g.advance = static_cast<float>(b.advance) * scale;
    if (b.sdf) {
      const int w = b.w, h = b.h;
      // The extra 1 keeps the right border free: at penX 1000 a glyph 23 wide just fits in 1024,
      // and one 24 wide opens a new row below the tallest glyph of this one.
      if (penX + w + 1 > width_) {
        penX = 1;
        penY += rowH + 1;
        rowH = 0;
      }
      if (penY + h + 1 > height_) throw std::runtime_error("glyph atlas is full");
      for (int y = 0; y < h; ++y)
        std::copy_n(b.sdf + y * w, w, pixels_.begin() + (penY + y) * width_ + penX);
      // stb gives the bitmap's top-left relative to the pen, y down; rows are stored top first.
      g.offset = {static_cast<float>(b.xoff), -static_cast<float>(b.yoff + h)};
      g.size = {static_cast<float>(w), static_cast<float>(h)};
      // uvMin belongs to the quad's lower left corner, and the bitmap's bottom row has the larger
      // v, so uvMin.y is greater than uvMax.y.
      g.uvMin = {static_cast<float>(penX) / width_, static_cast<float>(penY + h) / height_};
      g.uvMax = {static_cast<float>(penX + w) / width_, static_cast<float>(penY) / height_};
      g.visible = true;
      penX += w + 1;
      rowH = std::max(rowH, h);
    }
    // Pushed even without a bitmap: a space still needs its advance, and a skipped entry would
    // shift the slots of all later glyphs.
    glyphs_.push_back(g);
  }
  const std::size_t n = codepoints_.size();
  // The row is the left glyph and the column the right one, in bake pixels.
  kern_.assign(n * n, 0.0f);
  ParallelFor(n, [&](std::size_t a) {
    for (std::size_t b = 0; b < n; ++b)
      kern_[a * n + b] = static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(codepoints_[a]),
                                                                           static_cast<int>(codepoints_[b]))) * scale;
  });
  edge_ = static_cast<float>(kOnEdge) / 255.0f;
  // How much the sampled value, on a 0 to 1 scale, changes over one line height of distance. A
  // bake size of 51 would give 18 * 51 / 255 = 3.6.
  falloffPerLine_ = kDistScale * bakeSize_ / 255.0f;
}

// The order of these writes is the format: Decode reads the same fields in the same order, so a
// change here needs its twin there.
void FontAtlas::Encode(BlobWriter& out) const {
  out.Put(width_);
  out.Put(height_);
  out.PutVector(pixels_);
  out.PutVector(codepoints_);
  out.Put<std::uint64_t>(glyphs_.size());
  for (const Glyph& g : glyphs_) {
    for (glm::vec2 v : {g.offset, g.size, g.uvMin, g.uvMax}) {
      out.Put(v.x);
      out.Put(v.y);
    }
    out.Put(g.advance);
    out.Put<std::uint8_t>(g.visible ? 1 : 0);
  }
  out.PutVector(kern_);
  for (float v : {bakeSize_, ascent_, lineStep_, edge_, falloffPerLine_}) out.Put(v);
}

bool FontAtlas::Decode(BlobReader& in) {
  // Read as outside input: every size is the one this build bakes, every number finite and in range.
  if (!in.Get(width_) || !in.Get(height_) || width_ != kAtlasSize || height_ != kAtlasSize) return false;
  const std::size_t texels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (!in.GetVector(pixels_, texels) || pixels_.size() != texels) return false;
  // The list must equal the one built now, entry for entry, since Slot depends on its order.
  const std::vector<std::uint32_t> expected = Codepoints();
  if (!in.GetVector(codepoints_, expected.size()) || codepoints_ != expected) return false;
  std::uint64_t count = 0;
  if (!in.Get(count) || count != codepoints_.size()) return false;
  const float bake = bakeSize_;
  glyphs_.resize(codepoints_.size());
  for (Glyph& g : glyphs_) {
    for (glm::vec2* v : {&g.offset, &g.size, &g.uvMin, &g.uvMax})
      if (!in.Get(v->x) || !in.Get(v->y) || !Finite(*v)) return false;
    std::uint8_t visible = 0;
    if (!in.Get(g.advance) || !in.Get(visible) || visible > 1 || !std::isfinite(g.advance)) return false;
    g.visible = visible == 1;
    // Both corners are sorted first because v runs downwards, leaving uvMin.y the larger of the
    // two in a normal glyph.
    const bool inAtlas = glm::all(glm::greaterThanEqual(glm::min(g.uvMin, g.uvMax), glm::vec2(0.0f))) &&
                         glm::all(glm::lessThanEqual(glm::max(g.uvMin, g.uvMax), glm::vec2(1.0f)));
    // Advances and quads are held to four bake sizes, so a damaged entry cannot throw text far
    // across the screen.
    if (!inAtlas || std::abs(g.advance) > 4.0f * bake || g.size.x < 0.0f || g.size.y < 0.0f ||
        glm::any(glm::greaterThan(glm::abs(g.offset) + g.size, glm::vec2(4.0f * bake))))
      return false;
  }
  if (!in.GetVector(kern_, codepoints_.size() * codepoints_.size()) || kern_.size() != count * count) return false;
  for (float k : kern_)
    if (!std::isfinite(k) || std::abs(k) > bake) return false;
  float stored = 0.0f;
  // The limits above were taken from this build's bake size, so the stored one has to match it
  // exactly.
  if (!in.Get(stored) || stored != bake) return false;
  for (float* v : {&ascent_, &lineStep_, &edge_, &falloffPerLine_})
    if (!in.Get(*v) || !std::isfinite(*v) || *v <= 0.0f || *v > 4.0f * bake) return false;
  return edge_ <= 1.0f;
}

// 'A' (65) gives slot 33. The search starts at 95, the first slot after ASCII, and a character the
// atlas lacks falls back to the question mark's slot, so the result is a valid index once the
// atlas is filled.
int FontAtlas::Slot(std::uint32_t cp) const {
  if (cp >= 32 && cp < 127) return static_cast<int>(cp - 32);
  for (std::size_t i = 95; i < codepoints_.size(); ++i)
    if (codepoints_[i] == cp) return static_cast<int>(i);
  return '?' - 32;
}

float FontAtlas::LineWidth(std::string_view line, float k) const {
  float w = 0.0f;
  int prev = -1;
  for (std::size_t i = 0; i < line.size();) {
    const int s = Slot(NextCodepoint(line, i));
    // Kerning belongs to the pair and is added before the current glyph's advance; the first glyph
    // of a line has none.
    if (prev >= 0) w += kern_[static_cast<std::size_t>(prev) * codepoints_.size() + static_cast<std::size_t>(s)];
    w += glyphs_[static_cast<std::size_t>(s)].advance;
    prev = s;
  }
  return w * k;
}

float FontAtlas::MeasureWidth(std::string_view text, float lineHeight) const {
  const float k = lineHeight / bakeSize_;
  float best = 0.0f;
  std::size_t start = 0;
  // The <= gives an empty text one pass and a trailing newline its own empty line. On the last
  // line end is the text's size, so start moves past it and the loop ends.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    best = std::max(best, LineWidth(text.substr(start, end - start), k));
    start = end + 1;
  }
  return best;
}

void FontAtlas::Layout(std::string_view text, float lineHeight, const Rect& rect, glm::vec2 align,
                       std::vector<GlyphQuad>& out) const {
  // Quads are appended and out is never cleared, so several texts can share one vector.
  if (text.empty() || lineHeight <= 0.0f) return;
  const float k = lineHeight / bakeSize_;
  const float step = lineStep_ * k;
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const float blockH = bakeSize_ * k + step * static_cast<float>(lines - 1);
  // With y up, align.y 0 rests the block on the rectangle's bottom and 1 hangs it from the top.
  // For a rectangle from 0 to 100, a block 40 high and align.y 0.5, top is 50 + 20 = 70 and the
  // block spans 30 to 70.
  const float top = rect.min.y + align.y * rect.size.y + (1.0f - align.y) * blockH;
  float baseline = top - ascent_ * k;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    float pen = rect.min.x + align.x * (rect.size.x - LineWidth(line, k));
    int prev = -1;
    for (std::size_t i = 0; i < line.size();) {
      const int s = Slot(NextCodepoint(line, i));
      // The pen must add the same kerning and advances as LineWidth, or centred and right-aligned
      // lines would miss their place.
      if (prev >= 0) pen += kern_[static_cast<std::size_t>(prev) * codepoints_.size() + static_cast<std::size_t>(s)] * k;
      const Glyph& g = glyphs_[static_cast<std::size_t>(s)];
      if (g.visible) {
        const glm::vec2 mn = glm::vec2(pen, baseline) + g.offset * k;
        out.push_back({mn, mn + g.size * k, g.uvMin, g.uvMax});
      }
      pen += g.advance * k;
      prev = s;
    }
    baseline -= step;
    start = end + 1;
  }
}

}  // namespace sr::gl
