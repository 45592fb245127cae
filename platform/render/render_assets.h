// RenderAssets: what the renderer is made from that needs no GL context: the glyph atlas and every
// named texture with its mipmaps. They are made on worker threads (the atlas taken from the cache
// when it holds one), so a caller can make them while the window and its context are still opening.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/blob_cache.h"
#include "platform/render/font_atlas.h"
#include "platform/render/texture_maker.h"

namespace sr::gl {

struct RenderAssets {
  FontAtlas font;
  // One entry per kProceduralTextureNames, in that order: the name and its mip chain.
  std::vector<std::pair<std::string_view, std::vector<TextureImage>>> textures;

  // Throws std::runtime_error when the font cannot be read or parsed.
  static RenderAssets Make(const std::string& fontPath = FontAtlas::kDefaultFont, const BlobCache& cache = {});
};

}  // namespace sr::gl
