// The SDL2_mixer backend under SDL_AUDIODRIVER=dummy: by default the dummy driver counts as "no
// device" and the game falls back to silence with one line; allowed explicitly, it runs the real
// mixer path (chunks, overlapping channels, the music channel) on the dummy device.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "platform/sdl_audio_backend.h"

namespace {

using namespace sr;

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

  static AudioClipPtr Tone(std::string name, float seconds) {
    ClipRecipe r{std::move(name)};
    SynthTone t;
    t.duration = seconds;
    r.tones = {t};
    return ClipSynth::Render(r);
  }
  std::unique_ptr<SdlAudioBackend> OpenDummy() {
    std::string why;
    bool isError = false;
    SdlAudioOptions options;
    options.allowDummyDriver = true;
    auto backend = SdlAudioBackend::Open(options, why, isError);
    EXPECT_NE(backend, nullptr) << why;
    return backend;
  }
};

TEST_F(SdlAudioTest, DummyDriverFallsBackToSilenceWithOneInfoLine) {
  LogCapture log;
  auto backend = CreateSdlAudioBackend();
  ASSERT_NE(backend, nullptr);
  // The fallback keeps nothing of what it is asked to play, so a long run without sound stays small.
  EXPECT_EQ(backend->name(), "silent");
  EXPECT_NE(dynamic_cast<SilentAudioBackend*>(backend.get()), nullptr);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[0].text, "Audio: the dummy audio driver has no speaker; sound is off");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // nothing left open behind the fallback
}

TEST_F(SdlAudioTest, OneShotsOverlapBeyondTheFirstChannelsAndStopBySource) {
  auto backend = OpenDummy();
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->deviceRate(), ClipSynth::kSampleRate);
  const AudioClipPtr music = Tone("music", 6.0f);
  const AudioClipPtr shot = Tone("shot", 6.0f);  // long enough to still sound when counted
  const int start = backend->channelCount();

  backend->Play({1, music, 0.5f, 1.0f, AudioPlayMode::Loop});
  for (int i = 0; i < 40; ++i) backend->Play({2, shot, 1.0f, 0.8f, AudioPlayMode::OneShot});
  EXPECT_EQ(backend->PlayingVoices(1), 1);
  EXPECT_EQ(backend->PlayingVoices(2), 40);  // none was cut off: the mixer grew its channels
  EXPECT_GT(backend->channelCount(), start);
  EXPECT_EQ(backend->cachedClips(), 2u);  // one chunk per clip, however often it plays

  // The music sits on a channel of its own at the source volume; one-shots at volume x scale.
  EXPECT_EQ(backend->mixer().Volume(0, -1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(backend->mixer().Volume(4, -1), static_cast<int>(std::lround(0.8 * MIX_MAX_VOLUME)));
  backend->SetSourceVolume(2, 0.5f);
  EXPECT_EQ(backend->mixer().Volume(4, -1), static_cast<int>(std::lround(0.4 * MIX_MAX_VOLUME)));
  EXPECT_EQ(backend->mixer().Volume(0, -1), MIX_MAX_VOLUME / 2);

  backend->Stop(2);
  EXPECT_EQ(backend->PlayingVoices(2), 0);
  EXPECT_EQ(backend->PlayingVoices(1), 1);
  backend->Play({1, music, 0.5f, 1.0f, AudioPlayMode::Loop});  // replaces, never doubles
  EXPECT_EQ(backend->PlayingVoices(1), 1);
  EXPECT_EQ(backend->PlayingVoices(), 1);
}

TEST_F(SdlAudioTest, ADeadClipsChunkIsDroppedWhenANewClipArrives) {
  auto backend = OpenDummy();
  ASSERT_NE(backend, nullptr);
  AudioClipPtr first = Tone("first", 0.1f);
  backend->Play({1, first, 1.0f, 1.0f, AudioPlayMode::OneShot});
  first.reset();  // the backend holds no strong reference to clips
  const AudioClipPtr second = Tone("second", 0.1f);
  backend->Play({1, second, 1.0f, 1.0f, AudioPlayMode::OneShot});
  EXPECT_EQ(backend->cachedClips(), 1u);
}

TEST_F(SdlAudioTest, SourcesInTheRuntimePlayThroughTheMixer) {
  Runtime rt;
  auto opened = OpenDummy();
  ASSERT_NE(opened, nullptr);
  SdlAudioBackend* backend = opened.get();
  rt.GetOrAddSystem<Audio>().SetBackend(std::move(opened));

  const AudioClipPtr music = Tone("music", 2.0f);
  rt.BeginBatch();  // as a scene builds it: values set before the source wakes
  GameObject& manager = rt.CreateGameObject("Sound_Manager");
  AudioSource& bg = manager.AddComponent<AudioSource>();
  bg.clip = music;
  bg.loop = true;
  bg.playOnEnable = true;
  AudioSource& effects = manager.AddComponent<AudioSource>();
  rt.EndBatch();
  rt.Step(1.0f / 60.0f);

  std::vector<AudioClipPtr> shots;  // as many effects at once as the game's busiest moment
  for (int i = 0; i < 15; ++i) shots.push_back(Tone("effect" + std::to_string(i), 0.3f));
  for (const AudioClipPtr& shot : shots) effects.PlayOneShot(shot, 1.0f);
  EXPECT_EQ(backend->PlayingVoices(bg.sourceId()), 1);
  EXPECT_GE(backend->PlayingVoices(effects.sourceId()), 1);

  bg.SetEnabled(false);  // music off
  EXPECT_EQ(backend->PlayingVoices(bg.sourceId()), 0);
  effects.SetEnabled(false);  // sound off
  EXPECT_EQ(backend->PlayingVoices(), 0);
  effects.PlayOneShot(shots.front(), 0.8f);
  EXPECT_EQ(backend->PlayingVoices(), 0);
  bg.SetEnabled(true);
  EXPECT_EQ(backend->PlayingVoices(bg.sourceId()), 1);
}

}  // namespace
