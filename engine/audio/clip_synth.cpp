// ClipSynth: the tone renderer and the recipe book of the game's sounds.
// Levels: effects peak between 0.3 (the shot, heard several times a second) and 0.7 of full scale;
// the music peaks at 0.5 so effects sit on top of it.
#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sr {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float Midi(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// Small, fast and the same everywhere: the noise of a recipe depends only on its seed.
struct XorShift {
  std::uint32_t state;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) * (2.0f / 4294967295.0f) - 1.0f;
  }
};

// sin(2 pi p) for any p, to about 4e-6: far below one step of 16-bit audio, and several times
// cheaper than std::sin, which matters for the seconds of music rendered at start-up.
float SinCycle(float p) {
  int whole = static_cast<int>(p);  // a floor without the library call
  if (p < static_cast<float>(whole)) --whole;
  float x = p - static_cast<float>(whole) - 0.5f;  // [-0.5, 0.5): sin(2 pi p) = -sin(2 pi x)
  if (x > 0.25f) {
    x = 0.5f - x;
  } else if (x < -0.25f) {
    x = -0.5f - x;
  }
  const float y = kTwoPi * x;
  const float y2 = y * y;
  return -y * (1.0f + y2 * (-1.0f / 6 + y2 * (1.0f / 120 + y2 * (-1.0f / 5040 + y2 * (1.0f / 362880)))));
}

float OnePoleCoefficient(float cutoff, int sampleRate) {
  return 1.0f - std::exp(-kTwoPi * cutoff / static_cast<float>(sampleRate));
}

void RenderTone(const SynthTone& tone, std::uint32_t seed, int sampleRate, bool wrap,
                std::vector<float>& out) {
  const float sr = static_cast<float>(sampleRate);
  const float perSample = 1.0f / sr;
  const long count = std::lround(tone.duration * sr);
  const long first = std::lround(tone.start * sr);
  const long size = static_cast<long>(out.size());
  if (count <= 0 || size == 0) return;

  const float endFreq = tone.freqEnd > 0.0f ? tone.freqEnd : tone.freq;
  const float glide = std::pow(endFreq / tone.freq, 1.0f / static_cast<float>(count));
  const float decayStep = tone.decay > 0.0f ? std::exp(-1.0f / (tone.decay * sr)) : 1.0f;
  const long attackSamples = std::max(1L, std::lround(tone.attack * sr));
  const long releaseSamples = std::max(1L, std::lround(tone.release * sr));
  const float perAttack = 1.0f / static_cast<float>(attackSamples);
  const float perRelease = 1.0f / static_cast<float>(releaseSamples);
  const float vibStep = tone.vibratoHz * perSample;
  const float fmDepth = tone.fmIndex / kTwoPi;  // in turns of the carrier
  const float fmStep = tone.fmRatio * perSample;
  const float lpA = tone.lowpass > 0.0f ? OnePoleCoefficient(tone.lowpass, sampleRate) : 1.0f;
  const float hpA = tone.highpass > 0.0f ? OnePoleCoefficient(tone.highpass, sampleRate) : 0.0f;

  XorShift noise{seed * 2654435761u + 0x9e3779b9u};
  float freq = tone.freq;
  float phase = 0.0f, modPhase = 0.0f, vibPhase = 0.0f;
  float decayEnv = 1.0f;
  float lp = 0.0f, hp = 0.0f;

  long index = wrap ? first % size : first;
  for (long i = 0; i < count; ++i, ++index) {
    if (index >= size) {
      if (!wrap) break;
      index = 0;
    }

    // Envelope: a smooth rise, an exponential fall, a linear release to exact silence.
    float env = 1.0f;
    if (i < attackSamples) {
      const float a = static_cast<float>(i) * perAttack;
      env = a * a * (3.0f - 2.0f * a);
    } else {
      decayEnv *= decayStep;
    }
    env *= decayEnv;
    const long left = count - 1 - i;
    if (left < releaseSamples) env *= static_cast<float>(left) * perRelease;

    float f = freq;
    if (tone.vibratoDepth > 0.0f) {
      f *= 1.0f + tone.vibratoDepth * SinCycle(vibPhase);
      vibPhase += vibStep;
      if (vibPhase >= 1.0f) vibPhase -= 1.0f;
    }

    float x = 0.0f;
    switch (tone.wave) {
      case SynthWave::Sine: {
        float p = phase;
        if (tone.fmRatio > 0.0f) {
          p += fmDepth * env * SinCycle(modPhase);
          modPhase += f * fmStep;
          if (modPhase >= 1.0f) modPhase -= std::floor(modPhase);
        }
        x = SinCycle(p);
        break;
      }
      case SynthWave::Triangle:
        x = 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        break;
      case SynthWave::Square: {
        // sin x + sin 3x / 3 + sin 5x / 5, from powers of sin x: round-shouldered, never buzzy.
        const float s = SinCycle(phase);
        const float s2 = s * s;
        const float s3 = s2 * s;
        const float s5 = s3 * s2;
        x = 0.9f * (s + (3.0f * s - 4.0f * s3) / 3.0f + (5.0f * s - 20.0f * s3 + 16.0f * s5) / 5.0f);
        break;
      }
      case SynthWave::Noise:
        x = noise.Next();
        break;
    }
    phase += f * perSample;  // below the Nyquist rate, so at most one whole turn per sample
    if (phase >= 1.0f) phase -= 1.0f;
    freq *= glide;

    lp += lpA * (x - lp);
    x = lp;
    if (hpA > 0.0f) {
      hp += hpA * (x - hp);
      x -= hp;
    }
    out[static_cast<std::size_t>(index)] += x * env * tone.gain;
  }
}

// ---------------------------------------------------------------- the recipe book

SynthTone Tone(float start, float duration, float freq, SynthWave wave, float gain) {
  SynthTone t;
  t.start = start;
  t.duration = duration;
  t.freq = freq;
  t.wave = wave;
  t.gain = gain;
  return t;
}

// A struck bell or glockenspiel: FM sine, bright at the strike and mellow in the tail.
SynthTone Bell(float start, float duration, float note, float gain, float decay = 0.2f) {
  SynthTone t = Tone(start, duration, Midi(note), SynthWave::Sine, gain);
  t.fmRatio = 2.0f;
  t.fmIndex = 1.6f;
  t.decay = decay;
  t.attack = 0.003f;
  t.release = std::min(0.08f, duration * 0.4f);
  return t;
}

ClipRecipe MissionPass() {
  ClipRecipe r{"MissionPass", 0.0f, 0.7f};
  const float notes[] = {72, 76, 79};
  for (int i = 0; i < 3; ++i) {
    SynthTone t = Tone(0.1f * static_cast<float>(i), 0.22f, Midi(notes[i]), SynthWave::Square, 0.35f);
    t.lowpass = 2600.0f;
    t.decay = 0.25f;
    r.tones.push_back(t);
  }
  for (float n : {72.0f, 76.0f, 79.0f, 84.0f}) {
    SynthTone t = Tone(0.32f, 0.95f, Midi(n), SynthWave::Square, 0.22f);
    t.lowpass = 2400.0f;
    t.decay = 0.45f;
    t.release = 0.25f;
    t.vibratoHz = 5.5f;
    t.vibratoDepth = 0.004f;
    r.tones.push_back(t);
  }
  r.tones.push_back(Bell(0.32f, 0.8f, 96, 0.12f, 0.25f));
  return r;
}

ClipRecipe MissionFail() {
  ClipRecipe r{"MissionFail", 0.0f, 0.6f};
  const float notes[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i) {
    SynthTone t = Tone(0.26f * static_cast<float>(i), 0.24f, Midi(notes[i]), SynthWave::Square, 0.5f);
    t.lowpass = 1100.0f;
    t.attack = 0.02f;
    t.release = 0.06f;
    r.tones.push_back(t);
  }
  SynthTone last = Tone(0.78f, 0.75f, Midi(64), SynthWave::Square, 0.5f);
  last.freqEnd = Midi(63.2f);
  last.lowpass = 1000.0f;
  last.attack = 0.02f;
  last.decay = 0.6f;
  last.release = 0.25f;
  last.vibratoHz = 5.0f;
  last.vibratoDepth = 0.012f;
  r.tones.push_back(last);
  return r;
}

ClipRecipe NewSkinUnlocked() {
  ClipRecipe r{"New_Skin_Unlocked", 0.0f, 0.65f};
  const float notes[] = {79, 83, 86, 91, 95};
  for (int i = 0; i < 5; ++i) r.tones.push_back(Bell(0.065f * static_cast<float>(i), 0.55f, notes[i], 0.3f, 0.18f));
  for (float n : {79.0f, 83.0f, 86.0f}) {
    SynthTone t = Bell(0.38f, 0.85f, n, 0.22f, 0.35f);
    t.fmIndex = 0.8f;
    t.release = 0.3f;
    r.tones.push_back(t);
  }
  SynthTone shimmer = Tone(0.36f, 0.7f, 1.0f, SynthWave::Noise, 0.06f);
  shimmer.highpass = 6000.0f;
  shimmer.attack = 0.05f;
  shimmer.decay = 0.2f;
  shimmer.release = 0.2f;
  r.tones.push_back(shimmer);
  return r;
}

ClipRecipe ToggleAudio() {
  ClipRecipe r{"ToggleAudio", 0.0f, 0.45f};
  SynthTone a = Tone(0.0f, 0.04f, 1100.0f, SynthWave::Sine, 0.8f);
  a.attack = 0.002f;
  a.decay = 0.015f;
  SynthTone b = Tone(0.05f, 0.06f, 1650.0f, SynthWave::Sine, 0.8f);
  b.attack = 0.002f;
  b.decay = 0.02f;
  r.tones = {a, b};
  return r;
}

ClipRecipe ButtonPressed() {
  ClipRecipe r{"ButtonPressed", 0.0f, 0.5f};
  SynthTone pop = Tone(0.0f, 0.08f, 380.0f, SynthWave::Sine, 0.9f);
  pop.freqEnd = 760.0f;
  pop.attack = 0.003f;
  pop.decay = 0.03f;
  SynthTone body = Tone(0.0f, 0.06f, 190.0f, SynthWave::Triangle, 0.25f);
  body.freqEnd = 380.0f;
  body.decay = 0.02f;
  body.lowpass = 1500.0f;
  r.tones = {pop, body};
  return r;
}

ClipRecipe ShootSound() {
  // The most frequent sound of the game: short, low and round, no hard edge.
  ClipRecipe r{"Shoot_Sound", 0.0f, 0.3f};
  SynthTone pew = Tone(0.0f, 0.085f, 1100.0f, SynthWave::Triangle, 0.8f);
  pew.freqEnd = 320.0f;
  pew.attack = 0.003f;
  pew.decay = 0.03f;
  pew.release = 0.02f;
  pew.lowpass = 2000.0f;
  SynthTone puff = Tone(0.0f, 0.025f, 1.0f, SynthWave::Noise, 0.2f);
  puff.lowpass = 2500.0f;
  puff.attack = 0.002f;
  puff.release = 0.012f;
  r.tones = {pew, puff};
  return r;
}

ClipRecipe HitEffectSound() {
  ClipRecipe r{"Hit_Effect_Sound", 0.0f, 0.45f};
  SynthTone thud = Tone(0.0f, 0.11f, 260.0f, SynthWave::Sine, 0.8f);
  thud.freqEnd = 110.0f;
  thud.attack = 0.002f;
  thud.decay = 0.035f;
  SynthTone slap = Tone(0.0f, 0.05f, 1.0f, SynthWave::Noise, 0.5f);
  slap.lowpass = 1800.0f;
  slap.attack = 0.001f;
  slap.decay = 0.015f;
  r.tones = {thud, slap};
  r.seed = 7;
  return r;
}

ClipRecipe SpiderDeath() {
  ClipRecipe r{"Spider_Death", 0.0f, 0.55f};
  SynthTone squeal = Tone(0.0f, 0.38f, 900.0f, SynthWave::Square, 0.5f);
  squeal.freqEnd = 180.0f;
  squeal.vibratoHz = 18.0f;
  squeal.vibratoDepth = 0.06f;
  squeal.lowpass = 2000.0f;
  squeal.decay = 0.15f;
  squeal.release = 0.08f;
  SynthTone squish = Tone(0.02f, 0.25f, 1.0f, SynthWave::Noise, 0.4f);
  squish.lowpass = 900.0f;
  squish.decay = 0.08f;
  squish.release = 0.06f;
  r.tones = {squeal, squish};
  r.seed = 11;
  return r;
}

ClipRecipe WallSmash() {
  ClipRecipe r{"Wall_Smash", 0.0f, 0.7f};
  SynthTone crash = Tone(0.0f, 0.65f, 1.0f, SynthWave::Noise, 0.8f);
  crash.lowpass = 2500.0f;
  crash.attack = 0.003f;
  crash.decay = 0.18f;
  crash.release = 0.2f;
  SynthTone boom = Tone(0.0f, 0.35f, 110.0f, SynthWave::Sine, 0.9f);
  boom.freqEnd = 40.0f;
  boom.decay = 0.12f;
  boom.release = 0.1f;
  SynthTone plank = Tone(0.0f, 0.15f, 180.0f, SynthWave::Triangle, 0.4f);
  plank.freqEnd = 140.0f;
  plank.decay = 0.05f;
  plank.lowpass = 1200.0f;
  r.tones = {crash, boom, plank};
  // Debris: short bursts scattered over the first 0.4 s, at fixed places so every smash is the same.
  const float debris[] = {0.07f, 0.13f, 0.2f, 0.29f, 0.38f};
  for (float at : debris) {
    SynthTone d = Tone(at, 0.05f, 1.0f, SynthWave::Noise, 0.3f);
    d.lowpass = 4000.0f;
    d.highpass = 800.0f;
    d.attack = 0.002f;
    d.decay = 0.012f;
    r.tones.push_back(d);
  }
  r.seed = 3;
  return r;
}

ClipRecipe MoneyCollect() {
  ClipRecipe r{"MoneyCollect", 0.0f, 0.5f};
  SynthTone a = Tone(0.0f, 0.075f, Midi(83), SynthWave::Square, 0.5f);
  a.lowpass = 5000.0f;
  a.attack = 0.002f;
  a.release = 0.012f;
  SynthTone b = Tone(0.07f, 0.3f, Midi(88), SynthWave::Square, 0.5f);
  b.lowpass = 5000.0f;
  b.attack = 0.002f;
  b.decay = 0.1f;
  b.release = 0.05f;
  r.tones = {a, b};
  return r;
}

ClipRecipe Hurt() {
  ClipRecipe r{"Hurt", 0.0f, 0.55f};
  SynthTone oof = Tone(0.0f, 0.22f, 260.0f, SynthWave::Square, 0.7f);
  oof.freqEnd = 150.0f;
  oof.vibratoHz = 30.0f;
  oof.vibratoDepth = 0.035f;
  oof.lowpass = 900.0f;
  oof.attack = 0.005f;
  oof.decay = 0.09f;
  oof.release = 0.05f;
  SynthTone bump = Tone(0.0f, 0.06f, 1.0f, SynthWave::Noise, 0.3f);
  bump.lowpass = 600.0f;
  bump.decay = 0.02f;
  r.tones = {oof, bump};
  r.seed = 5;
  return r;
}

ClipRecipe Upgrade() {
  ClipRecipe r{"Upgrade", 0.0f, 0.6f};
  SynthTone sweep = Tone(0.0f, 0.3f, 330.0f, SynthWave::Triangle, 0.35f);
  sweep.freqEnd = 990.0f;
  sweep.lowpass = 2500.0f;
  sweep.attack = 0.02f;
  sweep.release = 0.08f;
  r.tones.push_back(sweep);
  const float notes[] = {72, 79, 84};
  for (int i = 0; i < 3; ++i)
    r.tones.push_back(Bell(0.18f + 0.08f * static_cast<float>(i), 0.4f, notes[i], 0.35f, 0.15f));
  return r;
}

ClipRecipe GridPlacing() {
  ClipRecipe r{"GridPlacing", 0.0f, 0.5f};
  SynthTone tok = Tone(0.0f, 0.16f, Midi(74), SynthWave::Sine, 0.8f);
  tok.fmRatio = 4.0f;
  tok.fmIndex = 1.2f;
  tok.attack = 0.002f;
  tok.decay = 0.05f;
  tok.release = 0.04f;
  SynthTone knock = Tone(0.0f, 0.05f, Midi(86), SynthWave::Sine, 0.25f);
  knock.attack = 0.002f;
  knock.decay = 0.012f;
  r.tones = {tok, knock};
  return r;
}

ClipRecipe PositiveGate() {
  ClipRecipe r{"PositiveGate", 0.0f, 0.6f};
  r.tones.push_back(Bell(0.0f, 0.35f, 76, 0.5f, 0.15f));
  r.tones.push_back(Bell(0.09f, 0.4f, 81, 0.5f, 0.18f));
  r.tones.push_back(Bell(0.09f, 0.3f, 88, 0.18f, 0.12f));
  return r;
}

ClipRecipe NegativeGate() {
  ClipRecipe r{"NegativeGate", 0.0f, 0.55f};
  SynthTone a = Tone(0.0f, 0.14f, Midi(62), SynthWave::Square, 0.5f);
  a.lowpass = 900.0f;
  a.attack = 0.005f;
  a.release = 0.03f;
  SynthTone b = Tone(0.12f, 0.34f, Midi(57), SynthWave::Square, 0.5f);
  b.freqEnd = Midi(56.3f);
  b.lowpass = 800.0f;
  b.attack = 0.005f;
  b.decay = 0.15f;
  b.release = 0.08f;
  r.tones = {a, b};
  return r;
}

// A cheerful 8-bar loop at 128 beats per minute (15 s): C G Am F | C G F G, with bass, off-beat
// chord stabs, a bell melody, kick, clap and soft hats.
ClipRecipe Music() {
  constexpr float beat = 60.0f / 128.0f;
  constexpr float bar = 4.0f * beat;
  ClipRecipe r{std::string(ClipSynth::kMusic), 8.0f * bar, 0.5f, true};
  r.seed = 17;

  struct Chord {
    float root;  // bass note
    std::array<float, 3> notes;
  };
  const Chord C{48, {60, 64, 67}}, G{43, {59, 62, 67}}, Am{45, {57, 60, 64}}, F{41, {57, 60, 65}};
  const std::array<Chord, 8> bars = {C, G, Am, F, C, G, F, G};

  for (int b = 0; b < 8; ++b) {
    const float t0 = static_cast<float>(b) * bar;
    const Chord& ch = bars[static_cast<std::size_t>(b)];
    // Bass: root, root, octave on a bouncing eighth-note figure.
    const float bassPattern[8] = {0, -1, 0, 12, 0, -1, 7, 12};
    for (int e = 0; e < 8; ++e) {
      if (bassPattern[e] < 0) continue;
      SynthTone t = Tone(t0 + static_cast<float>(e) * beat * 0.5f, beat * 0.45f, Midi(ch.root + bassPattern[e]),
                         SynthWave::Triangle, 0.42f);
      t.lowpass = 900.0f;
      t.attack = 0.006f;
      t.decay = 0.18f;
      t.release = 0.04f;
      r.tones.push_back(t);
    }
    // Chord stabs on the off-beats.
    for (int k = 0; k < 4; ++k)
      for (float n : ch.notes) {
        SynthTone t = Tone(t0 + (static_cast<float>(k) + 0.5f) * beat, beat * 0.4f, Midi(n), SynthWave::Sine, 0.1f);
        t.fmRatio = 1.0f;
        t.fmIndex = 1.4f;
        t.attack = 0.004f;
        t.decay = 0.09f;
        t.release = 0.04f;
        r.tones.push_back(t);
      }
    // Drums: kick on 1 and 3, clap on 2 and 4, hats on every eighth.
    for (int k = 0; k < 4; ++k) {
      const float at = t0 + static_cast<float>(k) * beat;
      if (k % 2 == 0) {
        SynthTone kick = Tone(at, 0.28f, 150.0f, SynthWave::Sine, 0.7f);
        kick.freqEnd = 45.0f;
        kick.attack = 0.002f;
        kick.decay = 0.11f;
        kick.release = 0.05f;
        r.tones.push_back(kick);
      } else {
        SynthTone clap = Tone(at, 0.16f, 1.0f, SynthWave::Noise, 0.3f);
        clap.lowpass = 4500.0f;
        clap.highpass = 900.0f;
        clap.attack = 0.002f;
        clap.decay = 0.05f;
        clap.release = 0.04f;
        r.tones.push_back(clap);
      }
      for (int h = 0; h < 2; ++h) {
        SynthTone hat = Tone(at + static_cast<float>(h) * beat * 0.5f, 0.045f, 1.0f, SynthWave::Noise, h ? 0.1f : 0.06f);
        hat.highpass = 7000.0f;
        hat.attack = 0.001f;
        hat.decay = 0.015f;
        hat.release = 0.015f;
        r.tones.push_back(hat);
      }
    }
  }

  // Melody: (bar, beat, note, beats). Bars 5 and 6 repeat 1 and 2; bar 8 leads back to bar 1.
  struct Note {
    int bar;
    float at, note, beats;
  };
  const Note melody[] = {
      {0, 0.0f, 76, 0.5f}, {0, 0.5f, 79, 0.5f}, {0, 1.0f, 79, 0.5f}, {0, 1.5f, 81, 0.5f}, {0, 2.0f, 79, 1.0f},
      {0, 3.0f, 76, 0.5f}, {0, 3.5f, 74, 0.5f},
      {1, 0.0f, 74, 1.0f}, {1, 1.0f, 79, 0.5f}, {1, 1.5f, 74, 0.5f}, {1, 2.0f, 71, 1.0f}, {1, 3.0f, 74, 0.5f},
      {1, 3.5f, 76, 0.5f},
      {2, 0.0f, 76, 0.5f}, {2, 0.5f, 81, 0.5f}, {2, 1.0f, 79, 0.5f}, {2, 1.5f, 76, 0.5f}, {2, 2.0f, 72, 1.0f},
      {2, 3.0f, 76, 0.5f}, {2, 3.5f, 79, 0.5f},
      {3, 0.0f, 81, 1.5f}, {3, 1.5f, 79, 0.5f}, {3, 2.0f, 77, 0.5f}, {3, 2.5f, 76, 0.5f}, {3, 3.0f, 74, 1.0f},
      {6, 0.0f, 81, 0.5f}, {6, 0.5f, 84, 0.5f}, {6, 1.0f, 81, 0.5f}, {6, 1.5f, 79, 0.5f}, {6, 2.0f, 77, 1.0f},
      {6, 3.0f, 81, 0.5f}, {6, 3.5f, 79, 0.5f},
      {7, 0.0f, 79, 1.0f}, {7, 1.0f, 74, 0.5f}, {7, 1.5f, 76, 0.5f}, {7, 2.0f, 74, 0.5f}, {7, 2.5f, 71, 0.5f},
      {7, 3.0f, 74, 1.0f},
  };
  auto addMelody = [&](const Note& n, int barIndex) {
    const float at = static_cast<float>(barIndex) * bar + n.at * beat;
    SynthTone t = Bell(at, n.beats * beat + 0.15f, n.note, 0.3f, 0.25f);
    t.fmIndex = 1.1f;
    t.release = 0.1f;
    r.tones.push_back(t);
  };
  for (const Note& n : melody) {
    addMelody(n, n.bar);
    if (n.bar < 2) addMelody(n, n.bar + 4);
  }
  return r;
}

using RecipeFn = ClipRecipe (*)();
struct Entry {
  std::string_view name;
  RecipeFn make;
};
constexpr std::array<Entry, 16> kBook = {{
    {"MissionPass", MissionPass},
    {"MissionFail", MissionFail},
    {"New_Skin_Unlocked", NewSkinUnlocked},
    {"ToggleAudio", ToggleAudio},
    {"ButtonPressed", ButtonPressed},
    {"Shoot_Sound", ShootSound},
    {"Hit_Effect_Sound", HitEffectSound},
    {"Spider_Death", SpiderDeath},
    {"Wall_Smash", WallSmash},
    {"MoneyCollect", MoneyCollect},
    {"Hurt", Hurt},
    {"Upgrade", Upgrade},
    {"GridPlacing", GridPlacing},
    {"PositiveGate", PositiveGate},
    {"NegativeGate", NegativeGate},
    {ClipSynth::kMusic, Music},
}};

constexpr std::array<std::string_view, kBook.size()> kNames = [] {
  std::array<std::string_view, kBook.size()> names{};
  for (std::size_t i = 0; i < kBook.size(); ++i) names[i] = kBook[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> ClipSynth::Names() { return kNames; }

ClipRecipe ClipSynth::Recipe(std::string_view name) {
  for (const Entry& e : kBook)
    if (e.name == name) return e.make();
  return ClipRecipe{std::string(name)};
}

AudioClipPtr ClipSynth::Render(const ClipRecipe& recipe, int sampleRate) {
  float length = recipe.length;
  if (length <= 0.0f)
    for (const SynthTone& t : recipe.tones) length = std::max(length, t.start + t.duration);
  const std::size_t count = static_cast<std::size_t>(std::lround(length * static_cast<float>(sampleRate)));

  std::vector<float> mix(count, 0.0f);
  std::uint32_t toneSeed = recipe.seed;
  for (const SynthTone& t : recipe.tones) RenderTone(t, toneSeed++, sampleRate, recipe.loop, mix);

  if (!recipe.loop && count > 0) {
    // Take out any offset the filters left, then pin both ends to silence.
    double mean = 0.0;
    for (float s : mix) mean += s;
    mean /= static_cast<double>(count);
    for (float& s : mix) s -= static_cast<float>(mean);
    const std::size_t fadeIn = std::min<std::size_t>(count / 2, static_cast<std::size_t>(sampleRate / 1000));
    const std::size_t fadeOut = std::min<std::size_t>(count / 2, static_cast<std::size_t>(sampleRate / 200));
    for (std::size_t i = 0; i < fadeIn; ++i) mix[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    for (std::size_t i = 0; i < fadeOut; ++i)
      mix[count - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
  }

  float peak = 0.0f;
  for (float s : mix) peak = std::max(peak, std::fabs(s));
  const float scale = peak > 0.0f ? recipe.peak * 32767.0f / peak : 0.0f;

  auto clip = std::make_shared<AudioClip>();
  clip->name = recipe.name;
  clip->sampleRate = sampleRate;
  clip->samples.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    clip->samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i] * scale, -32767.0f, 32767.0f)));
  return clip;
}

AudioClipPtr ClipSynth::Make(std::string_view name) {
  for (const Entry& e : kBook)
    if (e.name == name) return Render(e.make());
  return nullptr;
}

std::map<std::string, AudioClipPtr, std::less<>> ClipSynth::MakeAll() {
  std::map<std::string, AudioClipPtr, std::less<>> clips;
  for (const Entry& e : kBook) clips.emplace(std::string(e.name), Render(e.make()));
  return clips;
}

}  // namespace sr
