// SdlAudioBackend: the game's sound through SDL2_mixer. Every clip becomes one Mix_Chunk (converted
// once to the device's format); one-shots take any free effect channel and overlap freely (the
// channel count grows when all are busy); a source's main clip (the music) plays on a channel of its
// own, looping seamlessly. CreateSdlAudioBackend never fails: without a usable device it writes one
// log line and hands back a SilentAudioBackend. The mixer is process-wide: keep one open at a time.
// The mixer library itself is loaded once SDL has a usable driver (see SdlMixerLibrary).
#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/clip_synth.h"
#include "platform/sdl_mixer_library.h"

namespace sr {

struct SdlAudioOptions {
  int sampleRate = ClipSynth::kSampleRate;  // the clips' own rate: no resampling, seamless loops
  int channels = 32;  // mixer channels at start; more are added when every one is busy
  // The dummy driver has no speaker, so by default it counts as "no device". Tests set this to run
  // the real mixer path on it.
  bool allowDummyDriver = false;
};

// Opens the device, or logs why not (once) and returns a SilentAudioBackend.
std::unique_ptr<AudioBackend> CreateSdlAudioBackend(const SdlAudioOptions& options = {});

class SdlAudioBackend : public AudioBackend {
  class Key {
    friend class SdlAudioBackend;
    Key() = default;
  };

 public:
  explicit SdlAudioBackend(Key) {}
  // Null and `why` filled in when the device cannot be used.
  static std::unique_ptr<SdlAudioBackend> Open(const SdlAudioOptions& options, std::string& why, bool& isError);
  ~SdlAudioBackend() override;

  void Play(const AudioPlay& play) override;
  void Stop(AudioSourceId source) override;
  void SetSourceVolume(AudioSourceId source, float volume) override;
  std::string_view name() const override { return "sdl"; }

  int channelCount() const { return static_cast<int>(voices_.size()); }
  int PlayingVoices() const;                 // channels sounding now
  int PlayingVoices(AudioSourceId source) const;
  int deviceRate() const { return rate_; }
  const SdlMixerLibrary& mixer() const { return *mix_; }
  std::size_t cachedClips() const { return chunks_.size(); }

 private:
  struct Subsystem {
    Subsystem() = default;
    ~Subsystem();
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;
    bool initialised = false;
  };
  struct Mixer {
    Mixer() = default;
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    const SdlMixerLibrary* mix = nullptr;  // set when the device opens
    bool open = false;
  };
  struct ChunkDeleter {
    using Free = decltype(SdlMixerLibrary::FreeChunk);
    ChunkDeleter() : free(nullptr) {}
    explicit ChunkDeleter(Free f) : free(f) {}
    void operator()(Mix_Chunk* chunk) const { free(chunk); }
    Free free;
  };
  struct Chunk {
    std::weak_ptr<const AudioClip> clip;  // tells a reused address from the clip it was made from
    std::vector<Uint8> pcm;               // the chunk points into this; freed after the chunk
    std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
  };
  struct Voice {
    AudioSourceId source = 0;
    float volumeScale = 1.0f;
    bool main = false;
  };

  Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
  int FreeChannel(bool main);
  void SetChannelGain(int channel, float gain);

  // Declared in teardown order, last first: chunks are freed, then the mixer closes, then SDL.
  const SdlMixerLibrary* mix_ = nullptr;  // loaded once SDL has a usable driver
  Subsystem subsystem_;
  Mixer mixer_;
  int rate_ = 0;
  Uint16 format_ = 0;
  int deviceChannels_ = 0;
  std::unordered_map<const AudioClip*, Chunk> chunks_;
  std::vector<Voice> voices_;
};

}  // namespace sr
