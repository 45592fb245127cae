// TextureMaker: the game's textures, painted in code by name (no image files).
// Known names: "road" (asphalt with dashed lane lines and solid edge lines, across u; one dash per
// v repeat), "wood" (planks along u), "grid" (a placement cell), "cash" (a banknote), "coin",
// "net" (a transparent mesh of cords), "shadow" (a soft round blob, white with falling alpha) and
// "white". Every texture is 256 x 256 RGBA, tiles seamlessly where it repeats, and is the same on
// every run. An unknown name yields nothing (the renderer draws plain colour and logs it once).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sr::gl {

struct TextureImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows bottom (v = 0) first

  std::uint8_t* At(int x, int y) { return &rgba[static_cast<std::size_t>((y * width + x) * 4)]; }
  const std::uint8_t* At(int x, int y) const { return &rgba[static_cast<std::size_t>((y * width + x) * 4)]; }
};

inline constexpr int kTextureSize = 256;

std::optional<TextureImage> MakeProceduralTexture(std::string_view name);

// Every name MakeProceduralTexture knows.
inline constexpr std::string_view kProceduralTextureNames[] = {"white", "road", "wood", "grid",
                                                               "cash",  "coin", "net",  "shadow"};

// `base` and each level below it, halving each side (never below 1) down to 1 x 1; every texel of a
// level is the rounded mean of the texels it covers in the level above (2 x 2, or 2 x 1 where a side
// has reached 1). Made on the CPU: a driver that makes mipmaps by drawing compiles shaders for it.
std::vector<TextureImage> MipChain(TextureImage base);

}  // namespace sr::gl
