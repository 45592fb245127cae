// SoundRecipes: the game's named clips (the fifteen effects and the music loop) as synthesis recipes.
// Guarantees: every name in Names() makes a clip, the same samples on every run; an unknown name
// makes none (and its recipe has no tones).
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/clip_synth.h"
#include "engine/core/blob_cache.h"

namespace content {

class SoundRecipes {
 public:
  static constexpr std::string_view kMusic = "Music";

  // The game's clip names: the fifteen effects, then the music loop.
  static std::span<const std::string_view> Names();
  static sr::ClipRecipe Recipe(std::string_view name);  // empty tone list for an unknown name
  static sr::AudioClipPtr Make(std::string_view name);  // null for an unknown name
  // Every clip, rendered, or taken from `cache` when it holds the clips of these same recipes.
  static std::map<std::string, sr::AudioClipPtr, std::less<>> MakeAll(const sr::BlobCache& cache = {});
};

}  // namespace content
