// SilentAudioBackend: the backend of a run with no speaker (headless play, a machine whose audio
// device cannot be opened, benchmarks): it mixes nothing and keeps nothing but a count of plays, so
// a run of any length holds the same memory. Tests that check what played use NullAudioBackend,
// which records every request.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/audio_backend.h"

namespace sr {

class SilentAudioBackend : public AudioBackend {
 public:
  void Play(const AudioPlay&) override { ++plays_; }
  void Stop(AudioSourceId) override {}
  void SetSourceVolume(AudioSourceId, float) override {}
  std::string_view name() const override { return "silent"; }

  // Plays asked for since the backend was made.
  std::uint64_t plays() const { return plays_; }

 private:
  std::uint64_t plays_ = 0;
};

}  // namespace sr
