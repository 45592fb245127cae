// AudioSource: a component that plays clips through the runtime's audio backend.
// Guarantees: a source that is disabled or on an inactive object plays nothing (Play and PlayOneShot
// are ignored); disabling or destroying it silences every voice it started. One-shots overlap each
// other and the main clip; Play restarts the main clip. isPlaying follows the runtime's real clock,
// so headless runs see the same answer on every run.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace sr {

class AudioBackend;

class AudioSource : public Component {
 public:
  AudioClipPtr clip;          // what Play plays
  bool loop = false;          // Play loops the clip until Stop
  bool playOnEnable = false;  // Play whenever the source becomes active and enabled

  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to [0, 1]; live voices follow

  void Play();
  void Stop();
  bool isPlaying() const;  // the main clip (not one-shots) is sounding
  // Plays `oneShot` once at volume() * volumeScale, overlapping whatever already plays. An empty
  // clip is skipped silently.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);

  // Stable for the source's life and never reused by a later source.
  AudioSourceId sourceId() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioBackend& Backend() const;
  void Silence();

  float volume_ = 1.0f;
  bool playing_ = false;
  bool playingLoop_ = false;
  double startedAt_ = 0.0;  // real seconds
  float playingLength_ = 0.0f;
  bool voicesStarted_ = false;  // the backend may hold voices of this source
};

}  // namespace sr
