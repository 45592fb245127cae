// SdlAudioBackend over SDL2_mixer. Channels 0-3 are kept for main voices (music), the rest form the
// effect group that one-shots draw from. Which source owns which channel is tracked on the game
// thread only; the mixer's own thread is never called back into.
#include "platform/sdl_audio_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/silent_audio_backend.h"
#include "engine/core/log.h"

namespace sr {

namespace {

constexpr int kMainChannels = 4;
constexpr int kMainGroup = 1;
constexpr int kEffectGroup = 0;
constexpr int kMaxChannels = 256;

struct StreamDeleter {
  void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

}  // namespace

// The flag is set only after a successful start, so a backend abandoned halfway through Open
// undoes just the steps it completed.
SdlAudioBackend::Subsystem::~Subsystem() {
  if (initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudioBackend::Mixer::~Mixer() {
  if (open) mix->CloseAudio();
}

// Starts the subsystem, checks the driver, loads the mixer library, opens the device, then lays
// out the channels. Each step needs the one before. A null result comes with the reason in why,
// and isError tells a real failure from a driver that was deliberately declined.
std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(const SdlAudioOptions& options, std::string& why,
                                                       bool& isError) {
  auto backend = std::make_unique<SdlAudioBackend>(Key{});
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("SDL audio cannot start (") + SDL_GetError() + ")";
    isError = true;
    return nullptr;
  }
  backend->subsystem_.initialised = true;

  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver) {
    why = "no audio driver is available";
    isError = true;
    return nullptr;
  }
  if (std::strcmp(driver, "dummy") == 0 && !options.allowDummyDriver) {
    why = "the dummy audio driver has no speaker";
    isError = false;
    return nullptr;
  }

  const SdlMixerLibrary* mix = SdlMixerLibrary::Get(why);
  if (!mix) {
    isError = true;
    return nullptr;
  }
  backend->mix_ = mix;
  // allowed_changes 0: SDL converts to the hardware itself, so the chunks need only our format.
  if (mix->OpenAudioDevice(options.sampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    why = std::string("the audio device cannot be opened on driver ") + driver + " (" + Mix_GetError() + ")";
    isError = true;
    return nullptr;
  }
  backend->mixer_.mix = mix;
  backend->mixer_.open = true;
  int channels = 0;
  // Asks what the device really runs at; ChunkFor converts every clip to this rate, format and
  // channel count.
  mix->QuerySpec(&backend->rate_, &backend->format_, &channels);
  backend->deviceChannels_ = channels;

  // Leaves room for at least four effect channels beside the main ones: a request for 2 becomes 8,
  // one for 1000 becomes 256.
  const int count = std::clamp(options.channels, kMainChannels + 4, kMaxChannels);
  mix->AllocateChannels(count);
  mix->ReserveChannels(kMainChannels);
  mix->GroupChannels(0, kMainChannels - 1, kMainGroup);
  mix->GroupChannels(kMainChannels, count - 1, kEffectGroup);
  // voices_ is indexed by mixer channel number, so it must be resized whenever channels are
  // allocated.
  backend->voices_.resize(static_cast<std::size_t>(count));
  return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
  // Runs before the members are destroyed: the mixer thread reads sample buffers that chunks_
  // owns, so every channel has to fall silent first.
  if (mixer_.open) mix_->HaltChannel(-1);
}

// Returns the clip converted to the device's format, converting on first use only. The key is the
// clip's address, which can be reused after the clip dies, so the stored weak pointer confirms
// identity. Null means the conversion failed, and nothing is cached then.
Mix_Chunk* SdlAudioBackend::ChunkFor(const AudioClipPtr& clip) {
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) {
    if (it->second.clip.lock() == clip) return it->second.chunk.get();
    chunks_.erase(it);  // a new clip at a dead clip's address
  }
  // Entries of dead clips are swept only on a miss, so replaying a cached clip costs one lookup.
  std::erase_if(chunks_, [](const auto& entry) { return entry.second.clip.expired(); });

  std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(
      SDL_NewAudioStream(AUDIO_S16SYS, 1, clip->sampleRate, format_, static_cast<Uint8>(deviceChannels_), rate_));
  if (!stream) return nullptr;
  const int bytes = static_cast<int>(clip->samples.size() * sizeof(std::int16_t));
  // The flush tells the stream no more input will come. Without it the resampler holds back its
  // last samples and the end of the clip would be missing.
  if (SDL_AudioStreamPut(stream.get(), clip->samples.data(), bytes) != 0 || SDL_AudioStreamFlush(stream.get()) != 0)
    return nullptr;

  Chunk entry;
  entry.clip = clip;
  // One second of mono at 22050 Hz is 44100 bytes in, and about 176400 out for 16-bit stereo at
  // 44100 Hz.
  entry.pcm.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream.get())));
  const int got = SDL_AudioStreamGet(stream.get(), entry.pcm.data(), static_cast<int>(entry.pcm.size()));
  if (got <= 0) return nullptr;
  entry.pcm.resize(static_cast<std::size_t>(got));
  // The chunk points into pcm without copying, so the buffer must outlive the chunk and must not
  // be resized from here on.
  entry.chunk = {mix_->QuickLoadRaw(entry.pcm.data(), static_cast<Uint32>(entry.pcm.size())), ChunkDeleter(mix_->FreeChunk)};
  if (!entry.chunk) return nullptr;
  Mix_Chunk* chunk = entry.chunk.get();
  chunks_.emplace(clip.get(), std::move(entry));  // moving the vector keeps its buffer where it is
  return chunk;
}

// A main voice tries the reserved channels first, then competes like an effect. Effects take a
// free channel, then grow the pool, and at the limit cut off the oldest effect. The result is -1
// if even that finds none.
int SdlAudioBackend::FreeChannel(bool main) {
  if (main)
    for (int ch = 0; ch < kMainChannels; ++ch)
      if (!mix_->Playing(ch)) return ch;
  int ch = mix_->GroupAvailable(kEffectGroup);
  if (ch >= 0) return ch;
  const int old = channelCount();
  if (old < kMaxChannels) {
    // Doubles the pool, so 32 becomes 64. The channel numbered old is the first new one and is
    // certainly idle. Group and voices_ have to grow with it, or later searches would miss the new
    // channels.
    const int grown = std::min(old * 2, kMaxChannels);
    mix_->AllocateChannels(grown);
    mix_->GroupChannels(old, grown - 1, kEffectGroup);
    voices_.resize(static_cast<std::size_t>(grown));
    return old;
  }
  // Every channel sounds: the oldest effect gives way.
  ch = mix_->GroupOldest(kEffectGroup);
  if (ch >= 0) mix_->HaltChannel(ch);
  return ch;
}

void SdlAudioBackend::SetChannelGain(int channel, float gain) {
  // Gain 0.5 becomes 64 of 128. The lower clamp matters because the mixer treats a negative volume
  // as a query and would leave the old one in place.
  mix_->Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

// Anything but a one-shot is a main voice, of which a source keeps one at a time; one-shots
// overlap freely. An empty clip, a failed conversion or the lack of a channel drops the request
// silently.
void SdlAudioBackend::Play(const AudioPlay& play) {
  if (!play.clip || play.clip->empty()) return;
  Mix_Chunk* chunk = ChunkFor(play.clip);
  if (!chunk) return;
  const bool main = play.mode != AudioPlayMode::OneShot;

  int channel = -1;
  if (main) {
    // A new main clip replaces the source's old one, on the same channel.
    for (int ch = 0; ch < channelCount(); ++ch) {
      const Voice& v = voices_[static_cast<std::size_t>(ch)];
      // Entries in voices_ stay behind when a sound ends, so the owner counts only while the
      // channel is still playing. The other loops over sources make the same check.
      if (v.main && v.source == play.source && mix_->Playing(ch)) {
        mix_->HaltChannel(ch);
        channel = ch;
        break;
      }
    }
  }
  if (channel < 0) channel = FreeChannel(main);
  if (channel < 0) return;

  // Recorded even for one-shots, so that Stop and SetSourceVolume can find them by source later.
  voices_[static_cast<std::size_t>(channel)] = {play.source, play.volumeScale, main};
  SetChannelGain(channel, play.gain());  // before it starts, so no buffer plays at the old gain
  // A loop count of -1 repeats without end and 0 plays once; the final -1 sets no time limit.
  mix_->PlayChannelTimed(channel, chunk, play.mode == AudioPlayMode::Loop ? -1 : 0, -1);
}

void SdlAudioBackend::Stop(AudioSourceId source) {
  for (int ch = 0; ch < channelCount(); ++ch)
    if (voices_[static_cast<std::size_t>(ch)].source == source && mix_->Playing(ch)) mix_->HaltChannel(ch);
}

void SdlAudioBackend::SetSourceVolume(AudioSourceId source, float volume) {
  for (int ch = 0; ch < channelCount(); ++ch) {
    const Voice& v = voices_[static_cast<std::size_t>(ch)];
    // Applies the scale stored at Play, so voices of one source keep their relative loudness:
    // volume 0.5 with scale 0.8 gives 0.4, or 51 of 128.
    if (v.source == source && mix_->Playing(ch)) SetChannelGain(ch, volume * v.volumeScale);
  }
}

// Channel -1 asks the mixer for the number of channels playing, whatever their source.
int SdlAudioBackend::PlayingVoices() const { return mix_->Playing(-1); }

int SdlAudioBackend::PlayingVoices(AudioSourceId source) const {
  int n = 0;
  for (int ch = 0; ch < channelCount(); ++ch)
    if (voices_[static_cast<std::size_t>(ch)].source == source && mix_->Playing(ch)) ++n;
  return n;
}

// Never returns null: when Open fails, the reason is logged and a silent backend takes its place,
// so callers need no check.
std::unique_ptr<AudioBackend> CreateSdlAudioBackend(const SdlAudioOptions& options) {
  std::string why;
  bool isError = false;
  if (auto backend = SdlAudioBackend::Open(options, why, isError)) {
    Log::Info("Audio: playing through {} at {} Hz", SDL_GetCurrentAudioDriver(), backend->deviceRate());
    return backend;
  }
  if (isError)
    Log::Error("Audio: {}; sound is off", why);
  else
    Log::Info("Audio: {}; sound is off", why);
  return std::make_unique<SilentAudioBackend>();
}

}  // namespace sr
