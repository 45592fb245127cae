// RenderAssets. The atlas is loaded or baked on a thread of its own while the textures are painted
// and the meshes built, one item per worker; each item is the same whichever thread makes it.
#include "platform/render/render_assets.h"

#include <future>

#include "engine/core/parallel_for.h"

namespace sr::gl {

namespace {

bool FullyOpaque(const TextureImage& img) {
  for (std::size_t i = 3; i < img.rgba.size(); i += 4)
    if (img.rgba[i] != 255) return false;
  return true;
}

}  // namespace

RenderAssets RenderAssets::Make(const std::string& fontPath, const BlobCache& cache) {
  std::future<FontAtlas> font = std::async(std::launch::async, [&] { return FontAtlas::Load(fontPath, cache); });
  const std::size_t textureCount = std::size(kProceduralTextureNames);
  std::vector<std::pair<std::string_view, std::vector<TextureImage>>> textures(textureCount);
  std::vector<char> opaque(textureCount, 0);  // not vector<bool>: each worker writes its own byte
  // A mesh is built once per kind and detail (up to the kind's coarsest); its welded twin comes from
  // it on the same worker.
  constexpr std::size_t kShapes = kMeshKindCount * kMeshDetailCount;
  std::vector<MeshData> meshes(kMeshCount);
  ParallelFor(textureCount + kShapes, [&](std::size_t i) {
    if (i < textureCount) {
      textures[i].first = kProceduralTextureNames[i];
      textures[i].second = MipChain(*MakeProceduralTexture(kProceduralTextureNames[i]));
      opaque[i] = FullyOpaque(textures[i].second.front());
      return;
    }
    const std::size_t shape = i - textureCount;
    const auto detail = static_cast<MeshDetail>(shape / kMeshKindCount);
    const auto kind = static_cast<MeshKind>(shape % kMeshKindCount);
    if (detail > CoarsestDetail(kind)) return;  // drawn with the coarsest level's mesh
    MeshData& built = meshes[MeshIndex(true, detail, kind)];
    built = BuildMesh(kind, detail);
    meshes[MeshIndex(false, detail, kind)] = WeldUvSeams(built);
  });
  return RenderAssets{font.get(), std::move(textures), std::vector<bool>(opaque.begin(), opaque.end()), std::move(meshes)};
}

}  // namespace sr::gl
