// NullAudioBackend: plays nothing and remembers everything it was asked, in order, so tests can
// check which clip played on which source at which volume. The record grows with every play: a run
// of the whole game uses SilentAudioBackend instead.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace sr {

class NullAudioBackend : public AudioBackend {
 public:
  struct VolumeChange {
    AudioSourceId source;
    float volume;
  };

  void Play(const AudioPlay& play) override { plays_.push_back(play); }
  void Stop(AudioSourceId source) override { stops_.push_back(source); }
  void SetSourceVolume(AudioSourceId source, float volume) override { volumes_.push_back({source, volume}); }
  std::string_view name() const override { return "null"; }

  const std::vector<AudioPlay>& plays() const { return plays_; }
  const std::vector<AudioSourceId>& stops() const { return stops_; }
  const std::vector<VolumeChange>& volumeChanges() const { return volumes_; }
  int CountPlays(std::string_view clipName) const;
  int CountPlays(std::string_view clipName, AudioSourceId source) const;
  void Clear();

 private:
  std::vector<AudioPlay> plays_;
  std::vector<AudioSourceId> stops_;
  std::vector<VolumeChange> volumes_;
};

}  // namespace sr
