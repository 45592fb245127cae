// ClipSynth: sounds made in code from a short recipe (no sound files); the game's own recipes are
// content (content/sound_recipes.h). A recipe is a list of tones (an oscillator with a pitch glide, an envelope, an optional filter);
// each tone starts and ends at silence, so no clip clicks. Rendering is deterministic: the same
// recipe gives the same samples on every run. A looping recipe wraps its tails around to the start,
// so the loop point is seamless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace sr {

enum class SynthWave { Sine, Triangle, Square, Noise };  // Square is soft: three odd harmonics

struct SynthTone {
  float start = 0.0f;     // seconds into the clip
  float duration = 0.1f;  // seconds, including the release
  float freq = 440.0f;    // Hz at the start
  float freqEnd = 0.0f;   // Hz at the end (exponential glide); 0 keeps freq
  SynthWave wave = SynthWave::Sine;
  float gain = 1.0f;
  float attack = 0.004f;   // seconds of rise from silence
  float decay = 0.0f;      // time constant of the exponential fall after the attack; 0 holds
  float release = 0.01f;   // seconds of fade to silence at the end
  float vibratoHz = 0.0f;
  float vibratoDepth = 0.0f;  // fraction of the frequency
  float fmRatio = 0.0f;       // modulator frequency / carrier frequency; 0 turns FM off
  float fmIndex = 0.0f;       // modulation depth at full envelope (bell and piano colours)
  float lowpass = 0.0f;       // Hz, one pole; 0 = off
  float highpass = 0.0f;      // Hz, one pole; 0 = off
};

struct ClipRecipe {
  std::string name;
  float length = 0.0f;  // seconds; 0 = until the last tone ends
  float peak = 0.6f;    // the loudest sample, as a fraction of full scale
  bool loop = false;    // tails wrap to the start; no fades at the ends
  std::uint32_t seed = 1;
  std::vector<SynthTone> tones;
};

class ClipSynth {
 public:
  static constexpr int kSampleRate = 22050;

  static AudioClipPtr Render(const ClipRecipe& recipe, int sampleRate = kSampleRate);
  // A hash of every field of the recipe: equal recipes, equal hashes (for caching what Render made).
  static std::uint64_t Hash(const ClipRecipe& recipe);

  // Building blocks for recipes.
  static float Midi(float note);  // Hz of a MIDI note number (69 = A 440)
  static SynthTone Tone(float start, float duration, float freq, SynthWave wave, float gain);
  // A struck bell or glockenspiel: FM sine, bright at the strike and mellow in the tail.
  static SynthTone Bell(float start, float duration, float note, float gain, float decay = 0.2f);
};

}  // namespace sr
