// FontAtlas: stb_truetype's SDF rasteriser (its implementation is compiled here, once). The field
// spans kPad bake pixels around each glyph; the edge sits high in the byte range because outlines
// grow outwards and need most of it. The glyphs' fields and the kerning rows are computed on several
// cores (each worker writes only its own glyphs and rows) and packed in code point order, so the
// atlas is the same byte for byte whatever the number of workers.
#define STB_TRUETYPE_IMPLEMENTATION
#include "platform/render/font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace sr::gl {

namespace {
constexpr int kPad = 10;
constexpr unsigned char kOnEdge = 180;
constexpr float kDistScale = static_cast<float>(kOnEdge) / kPad;  // byte units per bake pixel
constexpr std::uint32_t kExtra[] = {0x00D7, 0x2022, 0x2026, 0x20AC, 0xFFFD};

// Runs work(i) for every i in [0, n) on up to eight threads, the calling one among them.
template <typename Work>
void ParallelFor(std::size_t n, const Work& work) {
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::thread> workers;
  auto run = [&](std::size_t first) {
    for (std::size_t i = first; i < n; i += threads) work(i);
  };
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      workers.emplace_back(run, t);
    } catch (const std::system_error&) {  // no thread to spare: this one does that share too
      run(t);
    }
  }
  run(0);
  for (std::thread& w : workers) w.join();
}

struct Baked {
  unsigned char* sdf = nullptr;
  int w = 0, h = 0, xoff = 0, yoff = 0, advance = 0;
};
}  // namespace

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
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
  }
  return cp;
}

FontAtlas::FontAtlas(const std::string& ttfPath) {
  std::ifstream in(ttfPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open font " + ttfPath);
  const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
    throw std::runtime_error("cannot parse font " + ttfPath);

  const float scale = stbtt_ScaleForPixelHeight(&info, bakeSize_);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale;
  lineStep_ = static_cast<float>(ascent - descent + gap) * scale;

  for (std::uint32_t c = 32; c < 127; ++c) codepoints_.push_back(c);
  for (std::uint32_t c : kExtra) codepoints_.push_back(c);

  std::vector<Baked> baked(codepoints_.size());
  ParallelFor(baked.size(), [&](std::size_t i) {
    Baked& b = baked[i];
    const int cp = static_cast<int>(codepoints_[i]);
    int lsb = 0;
    stbtt_GetCodepointHMetrics(&info, cp, &b.advance, &lsb);
    b.sdf = stbtt_GetCodepointSDF(&info, scale, cp, kPad, kOnEdge, kDistScale, &b.w, &b.h, &b.xoff, &b.yoff);
  });
  struct FreeAll {
    std::vector<Baked>& baked;
    ~FreeAll() {
      for (Baked& b : baked) stbtt_FreeSDF(b.sdf, nullptr);
    }
  } freeAll{baked};

  width_ = 1024;
  height_ = 1024;
  pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
  int penX = 1, penY = 1, rowH = 0;
  for (const Baked& b : baked) {
    Glyph g;
    g.advance = static_cast<float>(b.advance) * scale;
    if (b.sdf) {
      const int w = b.w, h = b.h;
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
      g.uvMin = {static_cast<float>(penX) / width_, static_cast<float>(penY + h) / height_};
      g.uvMax = {static_cast<float>(penX + w) / width_, static_cast<float>(penY) / height_};
      g.visible = true;
      penX += w + 1;
      rowH = std::max(rowH, h);
    }
    glyphs_.push_back(g);
  }
  const std::size_t n = codepoints_.size();
  kern_.assign(n * n, 0.0f);
  ParallelFor(n, [&](std::size_t a) {
    for (std::size_t b = 0; b < n; ++b)
      kern_[a * n + b] = static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(codepoints_[a]),
                                                                           static_cast<int>(codepoints_[b]))) * scale;
  });
  edge_ = static_cast<float>(kOnEdge) / 255.0f;
  falloffPerLine_ = kDistScale * bakeSize_ / 255.0f;
}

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
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    best = std::max(best, LineWidth(text.substr(start, end - start), k));
    start = end + 1;
  }
  return best;
}

void FontAtlas::Layout(std::string_view text, float lineHeight, const Rect& rect, glm::vec2 align,
                       std::vector<GlyphQuad>& out) const {
  if (text.empty() || lineHeight <= 0.0f) return;
  const float k = lineHeight / bakeSize_;
  const float step = lineStep_ * k;
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const float blockH = bakeSize_ * k + step * static_cast<float>(lines - 1);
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
