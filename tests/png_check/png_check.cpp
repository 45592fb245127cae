// png_check FILE.png WIDTH HEIGHT [--map]: exits 0 when the PNG has that size and reads as a picture,
// not a blank or broken frame: many distinct colours, sky-blue at the top, and outlined text somewhere
// (bright fill pixels next to the dark navy outline the game's labels use). With --map (a level map
// seen from above) there is no sky: instead a good share of the picture is the grey road and some of
// it the grass beside it. Used by scripts/test and ctest; prints what it measured either way.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

bool IsOutline(const unsigned char* p) {
  return std::abs(p[0] - 27) < 30 && std::abs(p[1] - 42) < 30 && std::abs(p[2] - 74) < 30;
}
bool IsFill(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }
// The road's blue-grey asphalt and the grass's green, as lit from above.
bool IsRoad(const unsigned char* p) {
  return p[0] > 70 && p[0] < 150 && p[2] > p[0] + 8 && p[2] < p[0] + 50 && std::abs(p[1] - p[0]) < 20;
}
bool IsDark(const unsigned char* p) { return p[0] < 90 && p[1] < 90 && p[2] < 110; }
bool IsGrass(const unsigned char* p) { return p[1] > 150 && p[1] > p[0] + 40 && p[1] > p[2] + 60; }

}  // namespace

int main(int argc, char** argv) {
  const bool map = argc == 5 && std::string(argv[4]) == "--map";
  if (argc != 4 && !map) {
    std::fprintf(stderr, "usage: png_check FILE.png WIDTH HEIGHT [--map]\n");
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
  long textEdges = 0, road = 0, grass = 0, strokes = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = at(x, y);
      colours.insert(static_cast<unsigned>(p[0]) << 16 | static_cast<unsigned>(p[1]) << 8 | p[2]);
      if (x + 2 < w && IsFill(p) && IsOutline(at(x + 2, y))) ++textEdges;
      // A thin bright stroke on a dark ground: the label text on its plate, seen from above.
      if (x >= 3 && x + 3 < w && IsFill(p) && IsDark(at(x - 3, y)) && IsDark(at(x + 3, y))) ++strokes;
      if (IsRoad(p)) ++road;
      if (IsGrass(p)) ++grass;
    }
  const unsigned char* sky = at(w / 10, 1);
  const bool skyBlue = sky[2] > 200 && sky[2] > sky[0] + 40;
  const double area = static_cast<double>(w) * static_cast<double>(h);
  std::printf("png_check: %s is %dx%d, %zu colours, sky (%d,%d,%d), %ld outlined-text edge pixels, %.0f%% road, "
              "%.0f%% grass, %ld label strokes\n", argv[1], w, h, colours.size(), sky[0], sky[1], sky[2], textEdges, 100.0 * road / area,
              100.0 * grass / area, strokes);
  bool ok = true;
  if (w != std::atoi(argv[2]) || h != std::atoi(argv[3])) ok = false, std::printf("png_check: wrong size\n");
  if (colours.size() < 1000) ok = false, std::printf("png_check: too few colours, the frame looks blank\n");
  if (map) {
    if (road < area * 0.2) ok = false, std::printf("png_check: too little road for a level map\n");
    if (grass < area * 0.05) ok = false, std::printf("png_check: no grass beside the road\n");
  } else if (!skyBlue) {
    ok = false, std::printf("png_check: no sky at the top\n");
  }
  if (map ? strokes < 40 : textEdges < 100) ok = false, std::printf("png_check: no outlined label text found\n");
  std::printf("png_check: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
