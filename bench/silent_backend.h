// SilentBackend: an audio device for benchmarks that mixes nothing and keeps nothing, like a muted
// phone. The engine's null backend records every play, which would grow a log (and allocate) over
// a long run; this one only counts plays.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/audio_backend.h"

namespace bench {

class SilentBackend : public sr::AudioBackend {
 public:
  std::uint64_t plays = 0;
  void Play(const sr::AudioPlay&) override { ++plays; }
  void Stop(sr::AudioSourceId) override {}
  void SetSourceVolume(sr::AudioSourceId, float) override {}
  std::string_view name() const override { return "silent"; }
};

}  // namespace bench
