// Procedural textures. Each painter works in texture coordinates (u, v in 0..1) so the shapes read
// the same at any size; colours are chosen bright and saturated to read on a small screen.
#include "platform/render/texture_maker.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sr::gl {

namespace {

// Repeatable noise from 0 to 1 inclusive: the same x, y and seed give the same value on every run.
// The arithmetic is unsigned because overflow must wrap; in signed integers it would be undefined.
// Hash(0, 0) is exactly 0.
float Hash(int x, int y, int seed = 0) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // Keeps 24 bits, as many as a float's significand holds, so the conversion is exact and the
  // quotient cannot pass 1.
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// 1 inside [a, b] with a soft edge of `soft` (texture units) on each side.
float Band(float x, float a, float b, float soft) {
  return glm::smoothstep(a - soft, a + soft, x) * (1.0f - glm::smoothstep(b - soft, b + soft, x));
}

// Calls the painter once per texel, row v = 0 first, and stores its colour as bytes. Sampling is
// at texel centres: x = 0 gives u = 0.5 / 256 and x = 255 gives 255.5 / 256, so u and 1 - u mirror
// exactly and neither 0 nor 1 is reached.
TextureImage Paint(const std::function<glm::vec4(float u, float v, int x, int y)>& painter) {
  TextureImage img;
  img.width = img.height = kTextureSize;
  img.rgba.resize(static_cast<std::size_t>(kTextureSize * kTextureSize * 4));
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kTextureSize;
      const float v = (static_cast<float>(y) + 0.5f) / kTextureSize;
      // Painters may overshoot, since grain and tone are added freely; without the clamp a channel
      // of 1.05 would round to 268 and not fit in a byte.
      const glm::vec4 c = glm::clamp(painter(u, v, x, y), glm::vec4(0.0f), glm::vec4(1.0f));
      std::uint8_t* p = img.At(x, y);
      for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
    }
  return img;
}

glm::vec4 Road(float u, float v, int x, int y) {
  // Two layers of noise: one value per texel and, with another seed, one per 4 x 4 block. Together
  // they shift brightness by at most 0.045 either way, equally in the three channels, so the hue
  // hardly moves.
  const float grain = (Hash(x, y) - 0.5f) * 0.05f + (Hash(x / 4, y / 4, 1) - 0.5f) * 0.04f;
  glm::vec3 c = glm::vec3(0.40f, 0.43f, 0.50f) + grain;
  const float soft = 0.004f;
  float paint = Band(u, 0.025f, 0.045f, soft) + Band(u, 0.955f, 0.975f, soft);
  // The dash fills half of v and stays clear of v = 0 and v = 1, so repeats give evenly spaced
  // dashes. The lane lines it gates are centred near u = 1/3 and 2/3, which makes three lanes.
  const float dash = Band(v, 0.15f, 0.65f, 0.01f);
  paint += (Band(u, 0.325f, 0.342f, soft) + Band(u, 0.658f, 0.675f, soft)) * dash;
  c = glm::mix(c, glm::vec3(0.97f), std::min(paint, 1.0f));
  return {c, 1.0f};
}

glm::vec4 Wood(float u, float v, int x, int y) {
  constexpr int boards = 4;
  // For v = 0.6, v * boards is 2.4: board 2, with inBoard 0.4. The min keeps v = 1 on the last
  // board.
  const int board = std::min(static_cast<int>(v * boards), boards - 1);
  const float inBoard = v * boards - static_cast<float>(board);
  const float tone = 0.9f + 0.2f * Hash(board, 7);
  glm::vec3 base = glm::vec3(0.80f, 0.55f, 0.30f) * tone;
  // Grain: wavy stripes along u, different phase on each board.
  const float g = std::sin((inBoard * 9.0f + std::sin(u * 6.2831f * 2.0f + static_cast<float>(board)) * 0.6f) * 6.2831f);
  // The wave g scales brightness between 0.86 and 1.0, and the hash adds up to 0.02 either way.
  // The waviness inside g runs two whole turns over u, so the grain meets itself where the texture
  // repeats.
  base *= 0.93f + 0.07f * g + (Hash(x, y, 3) - 0.5f) * 0.04f;
  // Dark gaps between boards and a nail at each end.
  const float gap = 1.0f - Band(inBoard, 0.05f, 0.95f, 0.02f);
  base = glm::mix(base, glm::vec3(0.35f, 0.20f, 0.10f), gap);
  for (float nu : {0.08f, 0.92f}) {
    // inBoard spans a quarter of v, so dividing by boards brings it back to texture units;
    // otherwise the nails would be flattened. Their solid radius of 0.012 is about 3 texels.
    const float d = glm::length(glm::vec2((u - nu) * 1.0f, (inBoard - 0.5f) / boards));
    base = glm::mix(base, glm::vec3(0.30f, 0.28f, 0.27f), 1.0f - glm::smoothstep(0.012f, 0.02f, d));
  }
  return {base, 1.0f};
}

glm::vec4 Grid(float u, float v, int, int) {
  // Distance to the nearest side, 0 at the border and 0.5 in the middle, so a threshold on it
  // draws a square frame. Cells laid side by side join their borders into a line of double width.
  const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
  glm::vec3 c(0.92f, 0.97f, 1.0f);
  c = glm::mix(c, glm::vec3(0.35f, 0.55f, 0.85f), 1.0f - glm::smoothstep(0.045f, 0.06f, edge));
  // A faint inner frame so a filled cell still reads as a slot.
  c = glm::mix(c, glm::vec3(0.75f, 0.86f, 0.97f), Band(edge, 0.11f, 0.13f, 0.005f));
  return {c, 1.0f};
}

glm::vec4 Cash(float u, float v, int, int) {
  glm::vec3 c(0.55f, 0.86f, 0.45f);
  const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
  c = glm::mix(c, glm::vec3(0.18f, 0.55f, 0.22f), 1.0f - glm::smoothstep(0.05f, 0.065f, edge));
  c = glm::mix(c, glm::vec3(0.38f, 0.72f, 0.34f), Band(edge, 0.1f, 0.12f, 0.005f));
  // Scaling v by 0.8 stretches the ring into an oval: a distance of 0.21 reaches 0.21 along u but
  // about 0.26 along v.
  const float d = glm::length(glm::vec2(u - 0.5f, (v - 0.5f) * 0.8f));
  c = glm::mix(c, glm::vec3(0.25f, 0.62f, 0.28f), Band(d, 0.17f, 0.21f, 0.006f));
  // The disc has faded out at 0.16, just before the ring begins at 0.164, so the two never mix.
  c = glm::mix(c, glm::vec3(0.80f, 0.96f, 0.70f), 1.0f - glm::smoothstep(0.15f, 0.16f, d));
  // Two corner marks.
  for (glm::vec2 k : {glm::vec2(0.2f, 0.25f), glm::vec2(0.8f, 0.75f)})
    c = glm::mix(c, glm::vec3(0.25f, 0.62f, 0.28f), 1.0f - glm::smoothstep(0.045f, 0.055f, glm::length(glm::vec2(u, v) - k)));
  return {c, 1.0f};
}

// Rings are chosen by distance from the centre. Alpha stays 1 out to the corners, so the round
// outline has to come from the geometry that wears the texture.
glm::vec4 Coin(float u, float v, int, int) {
  const float d = glm::length(glm::vec2(u, v) - 0.5f);
  glm::vec3 c(1.0f, 0.80f, 0.15f);
  c = glm::mix(c, glm::vec3(0.85f, 0.55f, 0.05f), Band(d, 0.36f, 0.42f, 0.006f));
  c = glm::mix(c, glm::vec3(1.0f, 0.92f, 0.55f), 1.0f - glm::smoothstep(0.18f, 0.2f, d));
  return {c, 1.0f};
}

glm::vec4 Net(float u, float v, int, int) {
  // Two diagonal cord families; the texture repeats four cells per side.
  auto cord = [](float t) {
    // Measures how far t is from the nearest multiple of 1/4: t = 0.25 lies on a cord, t = 0.125
    // midway between two. Moving u or v by 1 shifts t * 4 by a whole 4, so the mesh tiles.
    const float f = t * 4.0f - std::floor(t * 4.0f);
    return 1.0f - glm::smoothstep(0.04f, 0.08f, std::min(f, 1.0f - f));
  };
  // The max keeps alpha at 1 where cords cross, while the product in knot is above 0 only there
  // and tints the crossing.
  const float a = std::max(cord(u + v), cord(u - v + 1.0f));
  const float knot = cord(u + v) * cord(u - v + 1.0f);
  return {glm::mix(glm::vec3(0.95f), glm::vec3(0.8f, 0.8f, 0.75f), knot), a};
}

glm::vec4 Shadow(float u, float v, int, int) {
  // Doubled so that d is 1 at the middle of each side: alpha reaches 0 there and the blob never
  // touches the border. The colour stays white even where clear, so filtering brings in no dark
  // fringe.
  const float d = glm::length(glm::vec2(u, v) - 0.5f) * 2.0f;
  // A solid core with a wide soft rim: it reads as a shadow even where the body covers the middle.
  const float a = 1.0f - glm::smoothstep(0.45f, 1.0f, d);
  return {1.0f, 1.0f, 1.0f, a};
}

}  // namespace

// Nothing is cached: each call with a known name paints all 65536 texels again. A name added here
// must also be added to kProceduralTextureNames.
std::optional<TextureImage> MakeProceduralTexture(std::string_view name) {
  if (name == "road") return Paint(Road);
  if (name == "wood") return Paint(Wood);
  if (name == "grid") return Paint(Grid);
  if (name == "cash") return Paint(Cash);
  if (name == "coin") return Paint(Coin);
  if (name == "net") return Paint(Net);
  if (name == "shadow") return Paint(Shadow);
  if (name == "white") return Paint([](float, float, int, int) { return glm::vec4(1.0f); });
  return std::nullopt;
}

// A 256 x 256 base gives nine levels, 256 down to 1, with the base moved into the first.
std::vector<TextureImage> MipChain(TextureImage base) {
  std::vector<TextureImage> chain;
  chain.push_back(std::move(base));
  while (chain.back().width > 1 || chain.back().height > 1) {
    // This reference points into chain, and push_back may reallocate it, so the new level is
    // pushed only after all reading from up is done.
    const TextureImage& up = chain.back();
    TextureImage down;
    down.width = std::max(up.width / 2, 1);
    down.height = std::max(up.height / 2, 1);
    down.rgba.resize(static_cast<std::size_t>(down.width * down.height * 4));
    // A side already at 1 is read with a step of 1, which keeps the second sample from falling
    // outside the level.
    const int sx = up.width > 1 ? 2 : 1, sy = up.height > 1 ? 2 : 1;
    for (int y = 0; y < down.height; ++y)
      for (int x = 0; x < down.width; ++x)
        for (int k = 0; k < 4; ++k) {
          int sum = 0;
          for (int dy = 0; dy < sy; ++dy)
            for (int dx = 0; dx < sx; ++dx) sum += up.At(x * sx + dx, y * sy + dy)[k];
          const int n = sx * sy;
          // Adding n / 2 rounds to nearest instead of down: a sum of 10 over 4 texels gives 12 / 4
          // = 3, where plain division gives 2.
          down.At(x, y)[k] = static_cast<std::uint8_t>((sum + n / 2) / n);
        }
    chain.push_back(std::move(down));
  }
  return chain;
}

}  // namespace sr::gl
