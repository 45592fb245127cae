// AudioBackend: the device side of audio, as the engine sees it. The engine tells it what to play
// on which source; the backend mixes. A source has at most one "main" voice (Play: once or looping;
// a new Play replaces it) and any number of overlapping one-shots. Stop silences every voice of a
// source. Volumes are gains in [0, 1]: a voice sounds at its source's volume times its own scale.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace sr {

enum class AudioPlayMode { OneShot, Once, Loop };

using AudioSourceId = std::uint64_t;

struct AudioPlay {
  AudioSourceId source = 0;
  AudioClipPtr clip;
  float volume = 1.0f;       // the source's volume when the voice started
  float volumeScale = 1.0f;  // this voice's own scale (one-shots); 1 for main voices
  AudioPlayMode mode = AudioPlayMode::OneShot;

  float gain() const { return volume * volumeScale; }
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(const AudioPlay& play) = 0;
  virtual void Stop(AudioSourceId source) = 0;
  // Live voices of the source follow the new volume; one-shots keep their own scale.
  virtual void SetSourceVolume(AudioSourceId source, float volume) = 0;
  // What a log line or a test can name: "null", "sdl".
  virtual std::string_view name() const = 0;
};

}  // namespace sr
