// png_check FILE.png WIDTH HEIGHT: exits 0 when the PNG has that size and reads as a picture, not a
// blank or broken frame: many distinct colours, sky-blue at the top, and outlined text somewhere
// (bright fill pixels next to the dark navy outline the game's labels use). Used by scripts/test on
// the offscreen screenshot; prints what it measured either way.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace {

bool IsOutline(const unsigned char* p) {
  return std::abs(p[0] - 27) < 30 && std::abs(p[1] - 42) < 30 && std::abs(p[2] - 74) < 30;
}
bool IsFill(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_check FILE.png WIDTH HEIGHT\n");
    return 2;
  }
  int w = 0, h = 0, n = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(argv[1], &w, &h, &n, 3), stbi_image_free);
  if (!data) {
    std::fprintf(stderr, "png_check: cannot read %s: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  const unsigned char* px = data.get();
  auto at = [&](int x, int y) { return px + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3; };
  std::unordered_set<unsigned> colours;
  long textEdges = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = at(x, y);
      colours.insert(static_cast<unsigned>(p[0]) << 16 | static_cast<unsigned>(p[1]) << 8 | p[2]);
      if (x + 2 < w && IsFill(p) && IsOutline(at(x + 2, y))) ++textEdges;
    }
  const unsigned char* sky = at(w / 10, 1);
  const bool skyBlue = sky[2] > 200 && sky[2] > sky[0] + 40;
  std::printf("png_check: %s is %dx%d, %zu colours, sky (%d,%d,%d), %ld outlined-text edge pixels\n", argv[1], w, h,
              colours.size(), sky[0], sky[1], sky[2], textEdges);
  bool ok = true;
  if (w != std::atoi(argv[2]) || h != std::atoi(argv[3])) ok = false, std::printf("png_check: wrong size\n");
  if (colours.size() < 1000) ok = false, std::printf("png_check: too few colours, the frame looks blank\n");
  if (!skyBlue) ok = false, std::printf("png_check: no sky at the top\n");
  if (textEdges < 100) ok = false, std::printf("png_check: no outlined label text found\n");
  std::printf("png_check: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
