// RenderAssets. The atlas is loaded or baked on a thread of its own while the textures are painted,
// one per worker; each texture is the same whichever thread paints it.
#include "platform/render/render_assets.h"

#include <future>

#include "engine/core/parallel_for.h"

namespace sr::gl {

RenderAssets RenderAssets::Make(const std::string& fontPath, const BlobCache& cache) {
  std::future<FontAtlas> font = std::async(std::launch::async, [&] { return FontAtlas::Load(fontPath, cache); });
  std::vector<std::pair<std::string_view, std::vector<TextureImage>>> textures(std::size(kProceduralTextureNames));
  ParallelFor(textures.size(), [&](std::size_t i) {
    textures[i].first = kProceduralTextureNames[i];
    textures[i].second = MipChain(*MakeProceduralTexture(kProceduralTextureNames[i]));
  });
  return RenderAssets{font.get(), std::move(textures)};
}

}  // namespace sr::gl
