// AudioSource: keeps the engine's view of what it plays and forwards the requests to the backend.
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace sr {

AudioBackend& AudioSource::Backend() const { return runtime().GetOrAddSystem<Audio>().backend(); }

AudioSourceId AudioSource::sourceId() const {
  // The registry's (generation, slot) pair: unique among live objects, and a reused slot carries a
  // new generation, so no two sources ever share an id.
  return (static_cast<AudioSourceId>(handleGeneration()) << 32) | handleIndex();
}

void AudioSource::SetVolume(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (volume == volume_) return;
  volume_ = volume;
  if (voicesStarted_) Backend().SetSourceVolume(sourceId(), volume_);
}

void AudioSource::Play() {
  if (!isActiveAndEnabled() || !clip || clip->empty()) return;
  playing_ = true;
  playingLoop_ = loop;
  startedAt_ = time().unscaledTime;
  playingLength_ = clip->length();
  voicesStarted_ = true;
  Backend().Play({sourceId(), clip, volume_, 1.0f, loop ? AudioPlayMode::Loop : AudioPlayMode::Once});
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!isActiveAndEnabled() || !oneShot || oneShot->empty()) return;
  voicesStarted_ = true;
  Backend().Play({sourceId(), oneShot, volume_, std::max(volumeScale, 0.0f), AudioPlayMode::OneShot});
}

void AudioSource::Stop() {
  playing_ = false;
  if (voicesStarted_) Backend().Stop(sourceId());
  voicesStarted_ = false;
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  return playingLoop_ || time().unscaledTime - startedAt_ < playingLength_;
}

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}

void AudioSource::Silence() {
  playing_ = false;
  if (!voicesStarted_) return;
  voicesStarted_ = false;
  // During teardown the Audio system may already be gone: then nothing is left to silence.
  if (Audio* audio = runtime().GetSystem<Audio>()) audio->backend().Stop(sourceId());
}

void AudioSource::OnDisable() { Silence(); }
void AudioSource::OnDestroy() { Silence(); }

}  // namespace sr
