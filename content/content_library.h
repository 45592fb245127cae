// ContentLibrary: everything the scenes are made from that is loaded or made once per run: the
// synthesised sound clips and the data tables. The app builds one and hands it to the scene
// builders; nothing in it changes while the game runs.
#pragma once

#include <map>
#include <string>

#include "engine/audio/audio_clip.h"
#include "game/data/color_data_sheet.h"
#include "game/data/upgrade_data.h"

namespace content {

struct ContentLibrary {
  std::string assetDir;
  std::map<std::string, sr::AudioClipPtr, std::less<>> clips;
  game::Upgrade_Data upgrades;
  game::ColorDataSheet bulletColors;

  sr::AudioClipPtr Clip(std::string_view name) const;

  // Loads the tables from `assetDir` (bad files fall back with one error line each) and
  // synthesises every clip.
  static ContentLibrary Load(std::string assetDir = SQUADRUN_ASSET_DIR);
};

}  // namespace content
