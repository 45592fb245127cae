// Audio sources over the recording backend, and the tone renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/runtime.h"

namespace {

using namespace sr;

// AudioSources play into a NullAudioBackend, which lists plays, stops and volume changes that the
// tests then read. Clip length matters because a Once play ends when its clip's time has passed,
// so this helper makes clips of a chosen length from one constant sample value. The ClipSynth
// tests need no Runtime: they render a recipe and compare peaks in stretches of its samples.
AudioClipPtr Beep(std::string name, float seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = 22050;
  clip->samples.assign(static_cast<std::size_t>(seconds * 22050.0f), 1000);
  return clip;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  Runtime rt;
  // Members are initialised in order, so rt must stay above this line. The reference is to the
  // backend present at the start; after SetBackend installs another, rec no longer follows what is
  // played.
  NullAudioBackend& rec = *rt.GetOrAddSystem<Audio>().BackendAs<NullAudioBackend>();
  AudioClipPtr shot = Beep("Shoot_Sound", 0.1f);
  AudioClipPtr hit = Beep("Hit_Effect_Sound", 0.1f);
  AudioClipPtr music = Beep("Music", 2.0f);

  AudioSource& Source(const char* name, GameObject* parent = nullptr) {
    GameObject& go = rt.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    return go.AddComponent<AudioSource>();
  }
  void Run(float seconds) {
    // Rounded rather than cut, so a product that falls just under a whole number does not lose a
    // frame: 0.1 s is 6 frames.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0f)); ++i) rt.Step(1.0f / 60.0f);
  }
};

TEST_F(AudioSourceTest, OneShotsOverlapAndAreRecordedWithClipVolumeAndSource) {
  AudioSource& effects = Source("effects");
  AudioSource& other = Source("other");
  effects.SetVolume(0.5f);
  effects.clip = music;
  effects.loop = true;
  // The loop starts first and takes index 0 in the list. Three shots and one hit on the other
  // source bring it to five.
  effects.Play();
  rt.Step(1.0f / 60.0f);

  for (int i = 0; i < 3; ++i) effects.PlayOneShot(shot, 0.8f);
  other.PlayOneShot(hit, 1.0f);

  ASSERT_EQ(rec.plays().size(), 5u);
  EXPECT_EQ(rec.plays()[0].mode, AudioPlayMode::Loop);
  for (int i = 1; i <= 3; ++i) {
    const AudioPlay& p = rec.plays()[static_cast<std::size_t>(i)];
    EXPECT_EQ(p.clip->name, "Shoot_Sound");
    EXPECT_EQ(p.source, effects.sourceId());
    EXPECT_EQ(p.mode, AudioPlayMode::OneShot);
    EXPECT_FLOAT_EQ(p.volumeScale, 0.8f);
    // Gain is the source's volume times the scale of the shot: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(p.gain(), 0.4f);
  }
  EXPECT_EQ(rec.plays()[4].source, other.sourceId());
  EXPECT_NE(effects.sourceId(), other.sourceId());
  EXPECT_EQ(rec.CountPlays("Shoot_Sound", effects.sourceId()), 3);
  // Nothing was cut off: no stop, and the looping clip still plays under the one-shots.
  EXPECT_TRUE(rec.stops().empty());
  EXPECT_TRUE(effects.isPlaying());
}

TEST_F(AudioSourceTest, DisabledSourceOrInactiveObjectPlaysNothing) {
  // Each row silences the source at a different level, the component, its object or the parent,
  // and holds the step that undoes it.
  struct Case {
    const char* name;
    void (*silence)(AudioSource&, GameObject& parent);
    void (*restore)(AudioSource&, GameObject& parent);
  };
  const Case cases[] = {
      {"source disabled", [](AudioSource& s, GameObject&) { s.SetEnabled(false); },
       [](AudioSource& s, GameObject&) { s.SetEnabled(true); }},
      {"object inactive", [](AudioSource& s, GameObject&) { s.gameObject().SetActive(false); },
       [](AudioSource& s, GameObject&) { s.gameObject().SetActive(true); }},
      {"parent inactive", [](AudioSource&, GameObject& p) { p.SetActive(false); },
       [](AudioSource&, GameObject& p) { p.SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one backend, so the list is emptied before each.
    rec.Clear();
    GameObject& parent = rt.CreateGameObject("parent");
    AudioSource& s = Source("source", &parent);
    s.clip = music;
    c.silence(s, parent);
    s.Play();
    s.PlayOneShot(shot, 1.0f);
    EXPECT_TRUE(rec.plays().empty());
    EXPECT_FALSE(s.isPlaying());

    c.restore(s, parent);
    s.PlayOneShot(shot, 1.0f);
    // Exactly one: the shot asked for while silent was dropped, not held back until the source
    // could play again.
    EXPECT_EQ(rec.CountPlays("Shoot_Sound", s.sourceId()), 1);
    rt.Destroy(&parent);
    rt.Step(1.0f / 60.0f);
  }
}

TEST_F(AudioSourceTest, EmptyClipIsSkippedSilently) {
  AudioSource& s = Source("s");
  // Three ways of having nothing to play are covered: a null clip, a clip without samples and a
  // source whose clip was never set.
  s.PlayOneShot(nullptr, 1.0f);
  s.PlayOneShot(std::make_shared<AudioClip>(), 1.0f);
  s.Play();  // no clip set
  EXPECT_TRUE(rec.plays().empty());
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, OnceEndsOnTheRealClockLoopPlaysUntilStopped) {
  AudioSource& once = Source("once");
  once.clip = Beep("Jingle", 0.25f);
  AudioSource& looping = Source("loop");
  looping.clip = music;
  looping.loop = true;
  rt.time().timeScale = 0.0f;  // audio runs on real time, not game time

  once.Play();
  looping.Play();
  EXPECT_EQ(rec.plays()[0].mode, AudioPlayMode::Once);
  EXPECT_EQ(rec.plays()[1].mode, AudioPlayMode::Loop);
  // 0.2 s is still inside the 0.25 s clip, and the next 0.1 s takes it past the end.
  Run(0.2f);
  EXPECT_TRUE(once.isPlaying());
  Run(0.1f);
  EXPECT_FALSE(once.isPlaying());
  // Five times the length of the 2 s clip, so the loop has had to come round.
  Run(10.0f);
  EXPECT_TRUE(looping.isPlaying());

  looping.Stop();
  EXPECT_FALSE(looping.isPlaying());
  // The one stop is the loop's. The clip that ran out by itself recorded none.
  ASSERT_EQ(rec.stops().size(), 1u);
  EXPECT_EQ(rec.stops()[0], looping.sourceId());

  once.Play();  // a finished clip can be played again
  EXPECT_TRUE(once.isPlaying());
  EXPECT_EQ(rec.CountPlays("Jingle"), 2);
}

TEST_F(AudioSourceTest, DisablingSilencesAndPlayOnEnableRestartsTheMusic) {
  AudioSource& bg = Source("bg");
  bg.clip = music;
  bg.loop = true;
  // The source is already enabled when this is set, so it has to go off and on again before
  // anything plays.
  bg.playOnEnable = true;
  bg.SetEnabled(false);
  bg.SetEnabled(true);  // as the settings panel does when music is switched back on
  ASSERT_EQ(rec.CountPlays("Music", bg.sourceId()), 1);
  EXPECT_TRUE(bg.isPlaying());

  bg.SetEnabled(false);
  EXPECT_FALSE(bg.isPlaying());
  // Still one stop after two disables: the first one found nothing playing and recorded nothing.
  ASSERT_EQ(rec.stops().size(), 1u);
  EXPECT_EQ(rec.stops()[0], bg.sourceId());

  bg.SetEnabled(true);
  EXPECT_EQ(rec.CountPlays("Music", bg.sourceId()), 2);
  EXPECT_TRUE(bg.isPlaying());
}

TEST_F(AudioSourceTest, VolumeIsClampedAndReachesLiveVoices) {
  AudioSource& s = Source("s");
  s.SetVolume(0.3f);  // nothing plays yet: nothing to tell the backend
  EXPECT_TRUE(rec.volumeChanges().empty());
  s.PlayOneShot(shot, 0.5f);
  // Out of range, so 1.0 is stored and sent. It is sent at all because the shot just started is
  // still sounding.
  s.SetVolume(1.5f);
  EXPECT_FLOAT_EQ(s.volume(), 1.0f);
  ASSERT_EQ(rec.volumeChanges().size(), 1u);
  EXPECT_EQ(rec.volumeChanges()[0].source, s.sourceId());
  EXPECT_FLOAT_EQ(rec.volumeChanges()[0].volume, 1.0f);
  s.SetVolume(-2.0f);
  s.PlayOneShot(shot, 0.5f);
  // -2 is clamped to 0, which makes the new shot silent whatever its scale.
  EXPECT_FLOAT_EQ(rec.plays().back().gain(), 0.0f);
  // The first record keeps the gain it started with, 0.3 * 0.5 = 0.15. Later changes are listed in
  // volumeChanges() and do not rewrite it.
  EXPECT_FLOAT_EQ(rec.plays().front().gain(), 0.15f);
}

TEST_F(AudioSourceTest, DestroyedSourceIsSilencedAndItsIdNeverReused) {
  AudioSource& s = Source("s");
  s.PlayOneShot(shot, 1.0f);
  const AudioSourceId first = s.sourceId();
  rt.Destroy(&s.gameObject());
  // The stop is looked for after a frame has run, not directly after Destroy.
  rt.Step(1.0f / 60.0f);
  ASSERT_EQ(rec.stops().size(), 1u);
  EXPECT_EQ(rec.stops()[0], first);

  std::set<AudioSourceId> ids{first};
  // Each source is destroyed before the next is made, which is when a recycled id would turn up.
  // insert() returns false in `second` for an id already in the set.
  for (int i = 0; i < 20; ++i) {
    AudioSource& again = Source("again");
    EXPECT_TRUE(ids.insert(again.sourceId()).second);
    rt.Destroy(&again.gameObject());
    rt.Step(1.0f / 60.0f);
  }
}

TEST_F(AudioSourceTest, ReplacingTheBackendRoutesLaterPlays) {
  Audio& audio = rt.GetOrAddSystem<Audio>();
  AudioSource& s = Source("s");
  // The cast holds because SetBackend returns the backend it was just given. Ownership goes with
  // the unique_ptr, so only a reference is kept here.
  auto& fresh = static_cast<NullAudioBackend&>(audio.SetBackend(std::make_unique<NullAudioBackend>()));
  s.PlayOneShot(shot, 1.0f);
  EXPECT_EQ(fresh.CountPlays("Shoot_Sound"), 1);
  EXPECT_EQ(&audio.backend(), &fresh);
  // Null does not leave the system without a backend: a NullAudioBackend takes its place. `fresh`
  // is not used after this.
  audio.SetBackend(nullptr);
  EXPECT_NE(audio.BackendAs<NullAudioBackend>(), nullptr);
}

// ---------------------------------------------------------------- synthesis

TEST(ClipSynthTest, EveryToneStartsAndEndsInSilenceWhateverItsWave) {
  // A held tone in the middle of a longer clip: its own envelope, not the clip's fades, must take
  // it from and back to silence, or notes click where they begin and end.
  for (SynthWave wave : {SynthWave::Sine, SynthWave::Triangle, SynthWave::Square, SynthWave::Noise}) {
    SCOPED_TRACE(static_cast<int>(wave));
    ClipRecipe r{"tone", 0.5f, 0.5f};
    SynthTone t;
    t.start = 0.1f;
    t.duration = 0.2f;
    t.freq = 880.0f;
    t.wave = wave;
    r.tones = {t};
    const AudioClipPtr c = ClipSynth::Render(r);
    // Sample positions at 22050 Hz: the tone starts at 0.1 s, which is 2205, and lasts 0.2 s,
    // which is 4410 samples. Five samples are a little under a quarter of a millisecond.
    const std::size_t begin = 2205, end = 2205 + 4410, quarterMs = 5;
    int edge = 0, body = 0;
    for (std::size_t i = 0; i < quarterMs; ++i) {
      // Looks at both ends in one pass, the first five samples going forward and the last five
      // going back from the end.
      edge = std::max({edge, std::abs(int(c->samples[begin + i])), std::abs(int(c->samples[end - 1 - i]))});
    }
    // Leaves out 500 samples, about 23 ms, at each end so that the tone is measured at full
    // strength.
    for (std::size_t i = begin + 500; i < end - 500; ++i) body = std::max(body, std::abs(int(c->samples[i])));
    EXPECT_GT(body, 10000);
    // The limit is relative to the tone's own peak because the four waves need not be equally
    // loud.
    EXPECT_LT(edge, body / 10);
  }
}

TEST(ClipSynthTest, LoopingRecipesWrapTailsToTheStart) {
  ClipRecipe r{"wrap", 1.0f, 0.5f, true};
  SynthTone t;
  // The tone runs from 0.9 s to 1.2 s in a clip of 1 s, so 0.2 s, or 4410 samples, lie past the
  // end. The window of 4000 samples checked below fits inside that tail.
  t.start = 0.9f;
  t.duration = 0.3f;
  r.tones = {t};
  const AudioClipPtr looped = ClipSynth::Render(r);
  r.loop = false;
  const AudioClipPtr cut = ClipSynth::Render(r);
  ASSERT_EQ(looped->samples.size(), 22050u);
  // The length is the same with and without looping: a tail that does not wrap is cut off and does
  // not lengthen the clip.
  ASSERT_EQ(cut->samples.size(), 22050u);
  // Largest absolute sample from `from` up to but not including `to`. The caller keeps `to` within
  // the clip, as nothing here checks it.
  auto peakIn = [](const AudioClip& c, std::size_t from, std::size_t to) {
    int p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(int(c.samples[i])));
    return p;
  };
  EXPECT_GT(peakIn(*looped, 0, 4000), 1000);  // the tone's last 0.2 s sound at the start
  EXPECT_LT(peakIn(*cut, 0, 4000), 50);  // silence, give or take the offset correction
}

}  // namespace
