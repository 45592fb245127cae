// SoundRecipes: the recipe book of the game's sounds, rendered by the engine's ClipSynth at start-up.
// Levels: effects peak between 0.3 (the shot, heard several times a second) and 0.7 of full scale;
// the music peaks at 0.5 so effects sit on top of it.
#include "content/sound_recipes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace content {

namespace {

using sr::ClipRecipe;
using sr::SynthTone;
using sr::SynthWave;
using Synth = sr::ClipSynth;

ClipRecipe MissionPass() {
  ClipRecipe r{"MissionPass", 0.0f, 0.7f};
  // MIDI notes 72, 76 and 79 spell a C major chord from the bottom up. They start 0.1 s apart but
  // last 0.22 s, so each runs into the next.
  const float notes[] = {72, 76, 79};
  for (int i = 0; i < 3; ++i) {
    SynthTone t = Synth::Tone(0.1f * static_cast<float>(i), 0.22f, Synth::Midi(notes[i]), SynthWave::Square, 0.35f);
    t.lowpass = 2600.0f;
    t.decay = 0.25f;
    r.tones.push_back(t);
  }
  // The full chord enters at 0.32 s, while the last of the three notes (0.2 s to 0.42 s) is still
  // sounding, so no gap opens before it. Each tone is quieter than the notes before because four
  // now sound together.
  for (float n : {72.0f, 76.0f, 79.0f, 84.0f}) {
    SynthTone t = Synth::Tone(0.32f, 0.95f, Synth::Midi(n), SynthWave::Square, 0.22f);
    t.lowpass = 2400.0f;
    t.decay = 0.45f;
    t.release = 0.25f;
    t.vibratoHz = 5.5f;
    t.vibratoDepth = 0.004f;
    r.tones.push_back(t);
  }
  r.tones.push_back(Synth::Bell(0.32f, 0.8f, 96, 0.12f, 0.25f));
  return r;
}

ClipRecipe MissionFail() {
  ClipRecipe r{"MissionFail", 0.0f, 0.6f};
  // Three falling semitones, each 0.24 s long on a 0.26 s step, which leaves a short breath
  // between them. The final note below starts at 0.78 s, three steps in, so changing the step
  // means moving that start as well.
  const float notes[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i) {
    SynthTone t = Synth::Tone(0.26f * static_cast<float>(i), 0.24f, Synth::Midi(notes[i]), SynthWave::Square, 0.5f);
    t.lowpass = 1100.0f;
    t.attack = 0.02f;
    t.release = 0.06f;
    r.tones.push_back(t);
  }
  SynthTone last = Synth::Tone(0.78f, 0.75f, Synth::Midi(64), SynthWave::Square, 0.5f);
  // Fractional MIDI notes are used for slides: from 64 to 63.2 the held note sags by 0.8 of a
  // semitone.
  last.freqEnd = Synth::Midi(63.2f);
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
  // The run climbs in steps of 0.065 s, so the fifth bell starts at 0.26 s and the chord at 0.38 s
  // lands after all of them have started.
  for (int i = 0; i < 5; ++i) r.tones.push_back(Synth::Bell(0.065f * static_cast<float>(i), 0.55f, notes[i], 0.3f, 0.18f));
  for (float n : {79.0f, 83.0f, 86.0f}) {
    SynthTone t = Synth::Bell(0.38f, 0.85f, n, 0.22f, 0.35f);
    t.fmIndex = 0.8f;
    t.release = 0.3f;
    r.tones.push_back(t);
  }
  SynthTone shimmer = Synth::Tone(0.36f, 0.7f, 1.0f, SynthWave::Noise, 0.06f);
  // The high cut-off leaves just the hiss of the noise, which keeps it clear of the bells' own
  // notes.
  shimmer.highpass = 6000.0f;
  shimmer.attack = 0.05f;
  shimmer.decay = 0.2f;
  shimmer.release = 0.2f;
  r.tones.push_back(shimmer);
  return r;
}

ClipRecipe ToggleAudio() {
  ClipRecipe r{"ToggleAudio", 0.0f, 0.45f};
  SynthTone a = Synth::Tone(0.0f, 0.04f, 1100.0f, SynthWave::Sine, 0.8f);
  a.attack = 0.002f;
  a.decay = 0.015f;
  // The second blip starts 0.01 s after the first ends, so the two are heard apart. 1650 Hz over
  // 1100 Hz is a ratio of 1.5, a rising fifth.
  SynthTone b = Synth::Tone(0.05f, 0.06f, 1650.0f, SynthWave::Sine, 0.8f);
  b.attack = 0.002f;
  b.decay = 0.02f;
  r.tones = {a, b};
  return r;
}

ClipRecipe ButtonPressed() {
  ClipRecipe r{"ButtonPressed", 0.0f, 0.5f};
  SynthTone pop = Synth::Tone(0.0f, 0.08f, 380.0f, SynthWave::Sine, 0.9f);
  pop.freqEnd = 760.0f;
  pop.attack = 0.003f;
  pop.decay = 0.03f;
  // The body starts an octave below the pop and, like it, rises by one octave, so the two move as
  // one sound.
  SynthTone body = Synth::Tone(0.0f, 0.06f, 190.0f, SynthWave::Triangle, 0.25f);
  body.freqEnd = 380.0f;
  body.decay = 0.02f;
  body.lowpass = 1500.0f;
  r.tones = {pop, body};
  return r;
}

ClipRecipe ShootSound() {
  // The most frequent sound of the game: short, low and round, no hard edge.
  ClipRecipe r{"Shoot_Sound", 0.0f, 0.3f};
  SynthTone pew = Synth::Tone(0.0f, 0.085f, 1100.0f, SynthWave::Triangle, 0.8f);
  pew.freqEnd = 320.0f;
  pew.attack = 0.003f;
  pew.decay = 0.03f;
  pew.release = 0.02f;
  pew.lowpass = 2000.0f;
  // A noise burst of 25 ms gives the start of the shot some breath, then leaves the falling tone
  // alone.
  SynthTone puff = Synth::Tone(0.0f, 0.025f, 1.0f, SynthWave::Noise, 0.2f);
  puff.lowpass = 2500.0f;
  puff.attack = 0.002f;
  puff.release = 0.012f;
  r.tones = {pew, puff};
  return r;
}

ClipRecipe HitEffectSound() {
  ClipRecipe r{"Hit_Effect_Sound", 0.0f, 0.45f};
  SynthTone thud = Synth::Tone(0.0f, 0.11f, 260.0f, SynthWave::Sine, 0.8f);
  thud.freqEnd = 110.0f;
  thud.attack = 0.002f;
  thud.decay = 0.035f;
  SynthTone slap = Synth::Tone(0.0f, 0.05f, 1.0f, SynthWave::Noise, 0.5f);
  slap.lowpass = 1800.0f;
  slap.attack = 0.001f;
  slap.decay = 0.015f;
  r.tones = {thud, slap};
  // Seeds in this book are constants, so a recipe comes out the same on each run and the cache key
  // that MakeAll builds from it stays stable.
  r.seed = 7;
  return r;
}

ClipRecipe SpiderDeath() {
  ClipRecipe r{"Spider_Death", 0.0f, 0.55f};
  SynthTone squeal = Synth::Tone(0.0f, 0.38f, 900.0f, SynthWave::Square, 0.5f);
  squeal.freqEnd = 180.0f;
  squeal.vibratoHz = 18.0f;
  squeal.vibratoDepth = 0.06f;
  squeal.lowpass = 2000.0f;
  squeal.decay = 0.15f;
  squeal.release = 0.08f;
  SynthTone squish = Synth::Tone(0.02f, 0.25f, 1.0f, SynthWave::Noise, 0.4f);
  squish.lowpass = 900.0f;
  squish.decay = 0.08f;
  squish.release = 0.06f;
  r.tones = {squeal, squish};
  r.seed = 11;
  return r;
}

ClipRecipe WallSmash() {
  ClipRecipe r{"Wall_Smash", 0.0f, 0.7f};
  SynthTone crash = Synth::Tone(0.0f, 0.65f, 1.0f, SynthWave::Noise, 0.8f);
  crash.lowpass = 2500.0f;
  crash.attack = 0.003f;
  crash.decay = 0.18f;
  crash.release = 0.2f;
  SynthTone boom = Synth::Tone(0.0f, 0.35f, 110.0f, SynthWave::Sine, 0.9f);
  boom.freqEnd = 40.0f;
  boom.decay = 0.12f;
  boom.release = 0.1f;
  SynthTone plank = Synth::Tone(0.0f, 0.15f, 180.0f, SynthWave::Triangle, 0.4f);
  plank.freqEnd = 140.0f;
  plank.decay = 0.05f;
  plank.lowpass = 1200.0f;
  r.tones = {crash, boom, plank};
  // Debris: short bursts scattered over the first 0.4 s, at fixed places so every smash is the same.
  const float debris[] = {0.07f, 0.13f, 0.2f, 0.29f, 0.38f};
  // The last burst runs from 0.38 s to 0.43 s, inside the 0.65 s of the crash, so the debris does
  // not lengthen the sound.
  for (float at : debris) {
    SynthTone d = Synth::Tone(at, 0.05f, 1.0f, SynthWave::Noise, 0.3f);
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
  SynthTone a = Synth::Tone(0.0f, 0.075f, Synth::Midi(83), SynthWave::Square, 0.5f);
  a.lowpass = 5000.0f;
  a.attack = 0.002f;
  a.release = 0.012f;
  // Starts 5 ms before the first note ends, so the jump from 83 up to 88 has no hole in it.
  SynthTone b = Synth::Tone(0.07f, 0.3f, Synth::Midi(88), SynthWave::Square, 0.5f);
  b.lowpass = 5000.0f;
  b.attack = 0.002f;
  b.decay = 0.1f;
  b.release = 0.05f;
  r.tones = {a, b};
  return r;
}

ClipRecipe Hurt() {
  ClipRecipe r{"Hurt", 0.0f, 0.55f};
  SynthTone oof = Synth::Tone(0.0f, 0.22f, 260.0f, SynthWave::Square, 0.7f);
  oof.freqEnd = 150.0f;
  oof.vibratoHz = 30.0f;
  oof.vibratoDepth = 0.035f;
  oof.lowpass = 900.0f;
  oof.attack = 0.005f;
  oof.decay = 0.09f;
  oof.release = 0.05f;
  SynthTone bump = Synth::Tone(0.0f, 0.06f, 1.0f, SynthWave::Noise, 0.3f);
  bump.lowpass = 600.0f;
  bump.decay = 0.02f;
  r.tones = {oof, bump};
  r.seed = 5;
  return r;
}

ClipRecipe Upgrade() {
  ClipRecipe r{"Upgrade", 0.0f, 0.6f};
  SynthTone sweep = Synth::Tone(0.0f, 0.3f, 330.0f, SynthWave::Triangle, 0.35f);
  sweep.freqEnd = 990.0f;
  sweep.lowpass = 2500.0f;
  sweep.attack = 0.02f;
  sweep.release = 0.08f;
  r.tones.push_back(sweep);
  const float notes[] = {72, 79, 84};
  // The bells start at 0.18, 0.26 and 0.34 s. The first two overlap the sweep, which ends at 0.3
  // s, so the rise flows into them.
  for (int i = 0; i < 3; ++i)
    r.tones.push_back(Synth::Bell(0.18f + 0.08f * static_cast<float>(i), 0.4f, notes[i], 0.35f, 0.15f));
  return r;
}

ClipRecipe GridPlacing() {
  ClipRecipe r{"GridPlacing", 0.0f, 0.5f};
  SynthTone tok = Synth::Tone(0.0f, 0.16f, Synth::Midi(74), SynthWave::Sine, 0.8f);
  tok.fmRatio = 4.0f;
  tok.fmIndex = 1.2f;
  tok.attack = 0.002f;
  tok.decay = 0.05f;
  tok.release = 0.04f;
  // An octave above the main tone (86 against 74) and less than a third of its length, so it
  // colours just the start.
  SynthTone knock = Synth::Tone(0.0f, 0.05f, Synth::Midi(86), SynthWave::Sine, 0.25f);
  knock.attack = 0.002f;
  knock.decay = 0.012f;
  r.tones = {tok, knock};
  return r;
}

// The main step goes up five semitones, 76 to 81, while NegativeGate goes down five, 62 to 57.
// Keep the directions opposite, as they tell the two gates apart by ear.
ClipRecipe PositiveGate() {
  ClipRecipe r{"PositiveGate", 0.0f, 0.6f};
  r.tones.push_back(Synth::Bell(0.0f, 0.35f, 76, 0.5f, 0.15f));
  r.tones.push_back(Synth::Bell(0.09f, 0.4f, 81, 0.5f, 0.18f));
  r.tones.push_back(Synth::Bell(0.09f, 0.3f, 88, 0.18f, 0.12f));
  return r;
}

ClipRecipe NegativeGate() {
  ClipRecipe r{"NegativeGate", 0.0f, 0.55f};
  SynthTone a = Synth::Tone(0.0f, 0.14f, Synth::Midi(62), SynthWave::Square, 0.5f);
  a.lowpass = 900.0f;
  a.attack = 0.005f;
  a.release = 0.03f;
  SynthTone b = Synth::Tone(0.12f, 0.34f, Synth::Midi(57), SynthWave::Square, 0.5f);
  // The low note also sinks by 0.7 of a semitone while it sounds.
  b.freqEnd = Synth::Midi(56.3f);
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
  // A beat is 60 / 128 = 0.46875 s and a bar 1.875 s, so eight bars make exactly 15 s. The length
  // is stated in the recipe because the last melody note is written to end at 15.15 s, and a loop
  // of that length would fall out of time.
  constexpr float beat = 60.0f / 128.0f;
  constexpr float bar = 4.0f * beat;
  ClipRecipe r{std::string(SoundRecipes::kMusic), 8.0f * bar, 0.5f, true};
  r.seed = 17;

  struct Chord {
    float root;  // bass note
    std::array<float, 3> notes;
  };
  // The chord notes are inverted to stay between 57 and 67, so the stabs move little from chord to
  // chord while the bass roots make the larger jumps.
  const Chord C{48, {60, 64, 67}}, G{43, {59, 62, 67}}, Am{45, {57, 60, 64}}, F{41, {57, 60, 65}};
  const std::array<Chord, 8> bars = {C, G, Am, F, C, G, F, G};

  for (int b = 0; b < 8; ++b) {
    const float t0 = static_cast<float>(b) * bar;
    const Chord& ch = bars[static_cast<std::size_t>(b)];
    // Bass: root, root, octave on a bouncing eighth-note figure.
    const float bassPattern[8] = {0, -1, 0, 12, 0, -1, 7, 12};
    for (int e = 0; e < 8; ++e) {
      // Steps are semitones above the root and a negative one is a rest, so this pattern cannot
      // hold notes below the root. In a C bar (root 48) it plays 48, rest, 48, 60, 48, rest, 55,
      // 60.
      if (bassPattern[e] < 0) continue;
      SynthTone t = Synth::Tone(t0 + static_cast<float>(e) * beat * 0.5f, beat * 0.45f, Synth::Midi(ch.root + bassPattern[e]),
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
        SynthTone t = Synth::Tone(t0 + (static_cast<float>(k) + 0.5f) * beat, beat * 0.4f, Synth::Midi(n), SynthWave::Sine, 0.1f);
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
        SynthTone kick = Synth::Tone(at, 0.28f, 150.0f, SynthWave::Sine, 0.7f);
        kick.freqEnd = 45.0f;
        kick.attack = 0.002f;
        kick.decay = 0.11f;
        kick.release = 0.05f;
        r.tones.push_back(kick);
      } else {
        SynthTone clap = Synth::Tone(at, 0.16f, 1.0f, SynthWave::Noise, 0.3f);
        clap.lowpass = 4500.0f;
        clap.highpass = 900.0f;
        clap.attack = 0.002f;
        clap.decay = 0.05f;
        clap.release = 0.04f;
        r.tones.push_back(clap);
      }
      for (int h = 0; h < 2; ++h) {
        // The hat between beats is the louder one, since the hat on the beat already shares its
        // moment with a kick or a clap.
        SynthTone hat = Synth::Tone(at + static_cast<float>(h) * beat * 0.5f, 0.045f, 1.0f, SynthWave::Noise, h ? 0.1f : 0.06f);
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
    // Counted from 0, so bars 5 and 6 of the note above are 4 and 5 here, and the table has no
    // rows for them.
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
  // Takes the bar apart from the note so that one row can be placed twice. The row {6, 3.5, 79,
  // 0.5} starts at 6 * 1.875 + 3.5 * 0.46875 = 12.89 s and lasts 0.234 + 0.15 = 0.384 s; the extra
  // 0.15 s lets each bell ring into the next note.
  auto addMelody = [&](const Note& n, int barIndex) {
    const float at = static_cast<float>(barIndex) * bar + n.at * beat;
    SynthTone t = Synth::Bell(at, n.beats * beat + 0.15f, n.note, 0.3f, 0.25f);
    t.fmIndex = 1.1f;
    t.release = 0.1f;
    r.tones.push_back(t);
  };
  for (const Note& n : melody) {
    addMelody(n, n.bar);
    // Bars 0 and 1 sound again in bars 4 and 5, which carry the same chords, C and G. The copies
    // are added right after their originals, so the tone list is not in time order.
    if (n.bar < 2) addMelody(n, n.bar + 4);
  }
  return r;
}

using RecipeFn = ClipRecipe (*)();
// The name is written here and again inside the recipe. Keep both equal: DecodeClips checks the
// names stored with the clips against this table.
struct Entry {
  std::string_view name;
  RecipeFn make;
};
// The position in this table is the index shared by the recipes, the rendered clips and the cached
// data. Raise the count with each new row: too small does not compile, too large leaves an entry
// whose function pointer is null, and MakeAll calls every one.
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
    {SoundRecipes::kMusic, Music},
}};

// Built at compile time from the book, so the list of names cannot drift from it.
constexpr std::array<std::string_view, kBook.size()> kNames = [] {
  std::array<std::string_view, kBook.size()> names{};
  for (std::size_t i = 0; i < kBook.size(); ++i) names[i] = kBook[i].name;
  return names;
}();

}  // namespace

// The span points at a constant that lives as long as the program, so callers may keep it.
std::span<const std::string_view> SoundRecipes::Names() { return kNames; }

ClipRecipe SoundRecipes::Recipe(std::string_view name) {
  for (const Entry& e : kBook)
    if (e.name == name) return e.make();
  // An unknown name yields a recipe that carries just that name, whereas Make answers the same
  // case with null.
  return ClipRecipe{std::string(name)};
}

// Renders on the calling thread at each call and does not go through the cache; MakeAll is the
// route for the whole book.
sr::AudioClipPtr SoundRecipes::Make(std::string_view name) {
  for (const Entry& e : kBook)
    if (e.name == name) return sr::ClipSynth::Render(e.make());
  return nullptr;
}

namespace {

using ClipArray = std::array<sr::AudioClipPtr, kBook.size()>;

ClipArray RenderAll(const std::array<ClipRecipe, kBook.size()>& recipes) {
  // Each clip is rendered on its own thread (a recipe reads nothing shared), so start-up waits for the
  // longest clip, not for their sum. Without a thread to spare a clip is rendered here.
  ClipArray rendered;
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < kBook.size(); ++i) {
    // The index is captured by value because the loop moves on while the worker runs. The two
    // arrays are captured by reference, which holds because all workers are joined before this
    // function returns. Each worker writes its own slot, so no lock is needed.
    auto render = [&rendered, &recipes, i] { rendered[i] = sr::ClipSynth::Render(recipes[i]); };
    try {
      // The thread gets a copy of the lambda, so the original can still be called below if the
      // thread fails to start.
      workers.emplace_back(render);
    } catch (const std::system_error&) {
      render();
    }
  }
  // The joins must come before the return: they make the slots complete, and destroying a thread
  // that was not joined would end the program.
  for (std::thread& w : workers) w.join();
  return rendered;
}

// The longest clip a cache file may hold: far above the music loop.
constexpr std::size_t kMaxCachedSamples = std::size_t{120} * sr::ClipSynth::kSampleRate;

// Reads back what the writer in MakeAll produced, in the same order: count, then name, sample rate
// and samples for each clip. Any mismatch rejects the whole blob, so a caller gets a full set or
// none.
std::optional<ClipArray> DecodeClips(std::span<const std::uint8_t> bytes) {
  sr::BlobReader in(bytes);
  std::uint64_t count = 0;
  if (!in.Get(count) || count != kBook.size()) return std::nullopt;
  ClipArray clips;
  for (std::size_t i = 0; i < kBook.size(); ++i) {
    auto clip = std::make_shared<sr::AudioClip>();
    // The order of these tests matters, because each read moves the reader forward and a failed
    // one stops the rest. Names in the book have to fit the limit of 64.
    if (!in.GetString(clip->name, 64) || clip->name != kBook[i].name || !in.Get(clip->sampleRate) ||
        clip->sampleRate != sr::ClipSynth::kSampleRate || !in.GetVector(clip->samples, kMaxCachedSamples))
      return std::nullopt;
    clips[i] = std::move(clip);
  }
  // Bytes left over mean the data has another layout, even if every clip seemed to read well.
  if (!in.done()) return std::nullopt;
  return clips;
}

}  // namespace

std::map<std::string, sr::AudioClipPtr, std::less<>> SoundRecipes::MakeAll(const sr::BlobCache& cache) {
  std::array<ClipRecipe, kBook.size()> recipes;
  // The key starts from the clip count and sample rate and then takes in the hash of each recipe,
  // so editing a number in a recipe leads to a new key. This is why all recipes are built even
  // when the clips are already cached.
  std::uint64_t key = sr::HashCombine(kBook.size(), sr::ClipSynth::kSampleRate);
  for (std::size_t i = 0; i < kBook.size(); ++i) {
    recipes[i] = kBook[i].make();
    key = sr::HashCombine(key, sr::ClipSynth::Hash(recipes[i]));
  }
  const ClipArray rendered = cache.GetOrMake(
      "clips", key, [&] { return RenderAll(recipes); },
      [](const ClipArray& clips) {
        sr::BlobWriter out;
        // The type is spelled out because DecodeClips reads 64 bits, while the width of size()
        // depends on the platform. A change to the order or types written here needs the same
        // change there.
        out.Put<std::uint64_t>(clips.size());
        for (const sr::AudioClipPtr& c : clips) {
          out.PutString(c->name);
          out.Put(c->sampleRate);
          out.PutVector(c->samples);
        }
        return out;
      },
      DecodeClips);
  std::map<std::string, sr::AudioClipPtr, std::less<>> clips;
  // The clip is paired with its name by position in the book. With a name listed twice, emplace
  // would keep the first clip and drop the second, so names have to be unique.
  for (std::size_t i = 0; i < kBook.size(); ++i) clips.emplace(std::string(kBook[i].name), rendered[i]);
  return clips;
}

}  // namespace content
