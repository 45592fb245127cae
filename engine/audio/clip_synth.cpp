// ClipSynth: the tone renderer. Every tone is shaped by its own envelope and every clip is pinned to
// silence at both ends (a looping one wraps instead), so nothing clicks; the same recipe renders the
// same samples on every run.
#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "engine/core/blob_cache.h"

namespace sr {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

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

}  // namespace

float ClipSynth::Midi(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

SynthTone ClipSynth::Tone(float start, float duration, float freq, SynthWave wave, float gain) {
  SynthTone t;
  t.start = start;
  t.duration = duration;
  t.freq = freq;
  t.wave = wave;
  t.gain = gain;
  return t;
}

// A struck bell or glockenspiel: FM sine, bright at the strike and mellow in the tail.
SynthTone ClipSynth::Bell(float start, float duration, float note, float gain, float decay) {
  SynthTone t = Tone(start, duration, Midi(note), SynthWave::Sine, gain);
  t.fmRatio = 2.0f;
  t.fmIndex = 1.6f;
  t.decay = decay;
  t.attack = 0.003f;
  t.release = std::min(0.08f, duration * 0.4f);
  return t;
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

static_assert(sizeof(SynthTone) == 15 * sizeof(float), "a new tone field must join ClipSynth::Hash");

std::uint64_t ClipSynth::Hash(const ClipRecipe& r) {
  // Field by field (never the structs' bytes, whose padding is undefined).
  std::uint64_t h = HashBytes(r.name.data(), r.name.size());
  auto add = [&h](float v) { h = HashCombine(h, std::bit_cast<std::uint32_t>(v)); };
  add(r.length);
  add(r.peak);
  h = HashCombine(h, r.loop ? 1u : 0u);
  h = HashCombine(h, r.seed);
  h = HashCombine(h, r.tones.size());
  for (const SynthTone& t : r.tones) {
    h = HashCombine(h, static_cast<std::uint64_t>(t.wave));
    for (float v : {t.start, t.duration, t.freq, t.freqEnd, t.gain, t.attack, t.decay, t.release, t.vibratoHz,
                    t.vibratoDepth, t.fmRatio, t.fmIndex, t.lowpass, t.highpass})
      add(v);
  }
  return h;
}

}  // namespace sr
