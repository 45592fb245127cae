/*
 * Gathers everything a run shares into one value: Load fills clips, tables and levels in a single
 * pass, and Clip then answers lookups, giving null for an unknown name.
 */
#include "content/content_library.h"

#include "content/sound_recipes.h"

namespace content {

sr::AudioClipPtr ContentLibrary::Clip(std::string_view name) const {
  auto it = clips.find(name);
  return it == clips.end() ? nullptr : it->second;
}

void ContentLibrary::PlayOnly(const LevelFile& level) {
  levels.files = {level};
  // The order keeps its minimum length by repeating one name.
  levels.order.assign(static_cast<std::size_t>(kMinLevelTemplates), level.name);
}

ContentLibrary ContentLibrary::Load(std::string assetDir, const sr::BlobCache& cache) {
  ContentLibrary lib;
  lib.assetDir = std::move(assetDir);
  lib.clips = SoundRecipes::MakeAll(cache);
  // The parameter was moved from above, so paths use lib.assetDir.
  lib.upgrades = game::Upgrade_Data::Load(lib.assetDir + "/data/upgrades.json");
  lib.bulletColors = game::ColorDataSheet::Load(lib.assetDir + "/data/bullet_colors.json");
  lib.levels = LoadLevels(lib.assetDir + "/levels");
  return lib;
}

}  // namespace content
