// RenderAssets: what the renderer is made from that needs no GL context: the glyph atlas, every
// named texture with its mipmaps, and every unit mesh at every level of detail. They are made on
// worker threads (the atlas taken from the cache when it holds one), so a caller can make them while
// the window and its context are still opening, and the renderer only uploads them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/blob_cache.h"
#include "platform/render/font_atlas.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/texture_maker.h"

namespace sr::gl {

struct RenderAssets {
  FontAtlas font;
  // One entry per kProceduralTextureNames, in that order: the name and its mip chain.
  std::vector<std::pair<std::string_view, std::vector<TextureImage>>> textures;
  // Per texture, in the same order: every texel of its largest level is fully opaque.
  std::vector<bool> texturesOpaque;
  // Every unit mesh by MeshIndex: as built (for drawing with a texture), then with its UV seams
  // welded (for drawing without one); each by detail, then kind. A detail past the kind's coarsest
  // (CoarsestDetail) is left empty: that level draws the coarsest mesh.
  std::vector<MeshData> meshes;

  static constexpr std::size_t MeshIndex(bool textured, MeshDetail detail, MeshKind kind) {
    return (textured ? 0 : kMeshKindCount * kMeshDetailCount) +
           static_cast<std::size_t>(detail) * kMeshKindCount + static_cast<std::size_t>(kind);
  }
  static constexpr std::size_t kMeshCount = 2 * kMeshKindCount * kMeshDetailCount;

  // Throws std::runtime_error when the font cannot be read or parsed.
  static RenderAssets Make(const std::string& fontPath = FontAtlas::kDefaultFont, const BlobCache& cache = {});
};

}  // namespace sr::gl
