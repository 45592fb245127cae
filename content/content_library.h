// ContentLibrary: everything the scenes are made from that is loaded or made once per run: the
// synthesised sound clips, the data tables and the levels. The app builds one and hands it to the
// scene builders. Only a designer's reload (LevelReload, between frames) replaces the levels.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/level_builder.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/blob_cache.h"
#include "game/data/color_data_sheet.h"
#include "game/data/upgrade_data.h"

namespace content {

struct ContentLibrary {
  std::string assetDir;
  std::map<std::string, sr::AudioClipPtr, std::less<>> clips;
  game::Upgrade_Data upgrades;
  game::ColorDataSheet bulletColors;
  LevelSet levels;
  std::shared_ptr<const LevelBuilder> levelBuilder = std::make_shared<LevelBuilder>();

  // The level templates in the order of play, for Level_Manager::levels (at least 16).
  const std::vector<std::string>& LevelTemplates() const { return levels.order; }

  sr::AudioClipPtr Clip(std::string_view name) const;

  // Plays `level` as every level of the order of play (fixture levels, screenshots of one level).
  void PlayOnly(const LevelFile& level);

  // Loads the tables and the level files from `assetDir` (bad files fall back with one error line
  // each) and synthesises every clip (or takes them from `cache`, see SoundRecipes::MakeAll).
  static ContentLibrary Load(std::string assetDir = SQUADRUN_ASSET_DIR, const sr::BlobCache& cache = {});
};

}  // namespace content
