// NullAudioBackend's queries over its record of plays.
#include "engine/audio/null_audio_backend.h"

#include <algorithm>

namespace sr {

int NullAudioBackend::CountPlays(std::string_view clipName) const {
  return static_cast<int>(std::count_if(plays_.begin(), plays_.end(), [&](const AudioPlay& p) {
    // A play recorded without a clip counts for no name; testing p.clip first keeps the name from
    // being read through null.
    return p.clip && p.clip->name == clipName;
  }));
}

int NullAudioBackend::CountPlays(std::string_view clipName, AudioSourceId source) const {
  return static_cast<int>(std::count_if(plays_.begin(), plays_.end(), [&](const AudioPlay& p) {
    return p.source == source && p.clip && p.clip->name == clipName;
  }));
}

// Empties all three records together, so later counts start from zero.
void NullAudioBackend::Clear() {
  plays_.clear();
  stops_.clear();
  volumes_.clear();
}

}  // namespace sr
