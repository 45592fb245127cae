// A short named tone for game tests: the components only need a clip to play, and the recording
// backend tells which one played by its name. The game's own recipes are content.
#pragma once

#include <string>

#include "engine/audio/clip_synth.h"

namespace game_test {

inline sr::AudioClipPtr TestClip(std::string name) {
  sr::ClipRecipe recipe{std::move(name)};
  recipe.tones = {sr::ClipSynth::Tone(0.0f, 0.1f, 440.0f, sr::SynthWave::Sine, 0.5f)};
  return sr::ClipSynth::Render(recipe);
}

}  // namespace game_test
