// The game's sound recipes rendered: every named effect is short, audible and free of clicks, the
// shot is the softest, rendering repeats exactly, and the music loops seamlessly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/sound_recipes.h"
#include "engine/blob_cache_damage.h"
#include "engine/core/blob_cache.h"
#include "engine/core/log.h"
#include "engine/temp_dir.h"

namespace {

using namespace sr;
using content::SoundRecipes;

const char* const kGameClips[] = {"MissionPass",  "MissionFail",      "New_Skin_Unlocked", "ToggleAudio",
                                  "ButtonPressed", "Shoot_Sound",     "Hit_Effect_Sound",  "Spider_Death",
                                  "Wall_Smash",    "MoneyCollect",    "Hurt",              "Upgrade",
                                  "GridPlacing",   "PositiveGate",    "NegativeGate"};

struct Stats {
  float seconds, peak, mean, rms;
};

Stats Measure(const AudioClip& c) {
  double sum = 0, sq = 0;
  int peak = 0;
  for (std::int16_t s : c.samples) {
    sum += s;
    sq += double(s) * s;
    peak = std::max(peak, std::abs(int(s)));
  }
  const double n = double(c.samples.size());
  return {c.length(), float(peak / 32767.0), float(sum / n / 32767.0), float(std::sqrt(sq / n) / 32767.0)};
}

TEST(SoundRecipesTest, EveryEffectExistsIsAudibleBelowFullScaleAndStartsAndEndsInSilence) {
  const auto all = SoundRecipes::MakeAll();
  for (const char* name : kGameClips) {
    SCOPED_TRACE(name);
    const auto it = all.find(name);
    ASSERT_NE(it, all.end());
    const AudioClip& c = *it->second;
    EXPECT_EQ(c.name, name);
    EXPECT_TRUE(c.sampleRate == 22050 || c.sampleRate == 44100);
    const Stats st = Measure(c);
    EXPECT_GT(st.seconds, 0.05f);
    EXPECT_LT(st.seconds, 1.6f);  // effects are short
    EXPECT_GT(st.peak, 0.2f);
    EXPECT_LT(st.peak, 0.9f);
    EXPECT_GT(st.rms, 0.02f);
    EXPECT_LT(std::fabs(st.mean), 0.005f);  // no offset
    // Each end ramps from silence (a jump from or to silence is what a click is): near zero for
    // the first and last quarter millisecond, and the tail already faded in the last two.
    const std::size_t ms = std::size_t(c.sampleRate / 1000), n = c.samples.size();
    for (std::size_t i = 0; i < ms / 4; ++i) {
      EXPECT_LT(std::abs(c.samples[i]), 32767 / 50) << "sample " << i;
      EXPECT_LT(std::abs(c.samples[n - 1 - i]), 32767 / 50) << "sample -" << i;
    }
    int tail = 0;
    for (std::size_t i = n - 2 * ms; i < n; ++i) tail = std::max(tail, std::abs(int(c.samples[i])));
    EXPECT_LT(tail, 0.1f * st.peak * 32767.0f);
    EXPECT_EQ(c.samples.front(), 0);
    EXPECT_EQ(c.samples.back(), 0);
  }
  EXPECT_EQ(all.size(), std::size(kGameClips) + 1);  // and the music
}

TEST(SoundRecipesTest, TheShotIsShortAndSofterThanEveryOtherEffect) {
  const auto all = SoundRecipes::MakeAll();
  const Stats shot = Measure(*all.at("Shoot_Sound"));
  EXPECT_LT(shot.seconds, 0.12f);  // several shots a second must not pile into a drone
  EXPECT_LE(shot.peak, 0.35f);
  for (const char* name : kGameClips) {
    if (std::string(name) == "Shoot_Sound") continue;
    EXPECT_LT(shot.peak, Measure(*all.at(name)).peak) << name;
  }
}

TEST(SoundRecipesTest, RenderingIsDeterministicAndEveryClipIsDistinct) {
  const auto a = SoundRecipes::MakeAll();
  std::set<std::vector<std::int16_t>> distinct;
  for (const std::string_view name : SoundRecipes::Names()) {
    const AudioClipPtr b = SoundRecipes::Make(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a.at(std::string(name))->samples, b->samples) << name;
    distinct.insert(b->samples);
  }
  EXPECT_EQ(distinct.size(), a.size());
  EXPECT_EQ(SoundRecipes::Make("NoSuchClip"), nullptr);
  EXPECT_TRUE(SoundRecipes::Recipe("NoSuchClip").tones.empty());
}

TEST(SoundRecipesTest, MusicIsALongSeamlessLoop) {
  const AudioClipPtr music = SoundRecipes::Make(SoundRecipes::kMusic);
  ASSERT_NE(music, nullptr);
  const Stats st = Measure(*music);
  EXPECT_GE(st.seconds, 8.0f);
  EXPECT_LE(st.seconds, 16.0f);
  EXPECT_LT(st.peak, 0.9f);
  EXPECT_GT(st.rms, 0.05f);
  EXPECT_LT(std::fabs(st.mean), 0.01f);

  // Across the loop point the wave moves no more than it does anywhere inside the loop.
  const auto& s = music->samples;
  std::vector<int> jumps;
  for (std::size_t i = 1; i < s.size(); ++i) jumps.push_back(std::abs(s[i] - s[i - 1]));
  std::sort(jumps.begin(), jumps.end());
  const int p999 = jumps[jumps.size() * 999 / 1000];
  EXPECT_LE(std::abs(s.front() - s.back()), p999);

  // And the music does not go quiet around it.
  auto rms = [&](std::size_t from, std::size_t n) {
    double sq = 0;
    for (std::size_t i = from; i < from + n; ++i) sq += double(s[i]) * s[i];
    return std::sqrt(sq / double(n)) / 32767.0;
  };
  const std::size_t tenth = std::size_t(music->sampleRate / 10);
  EXPECT_GT(rms(0, tenth), 0.3 * st.rms);
  EXPECT_GT(rms(s.size() - tenth, tenth), 0.3 * st.rms);
}

using Clips = std::map<std::string, AudioClipPtr, std::less<>>;

void ExpectSameClips(const Clips& a, const Clips& b) {
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, clip] : a) {
    SCOPED_TRACE(name);
    const auto it = b.find(name);
    ASSERT_NE(it, b.end());
    EXPECT_EQ(clip->name, it->second->name);
    EXPECT_EQ(clip->sampleRate, it->second->sampleRate);
    EXPECT_TRUE(clip->samples == it->second->samples);
  }
}

TEST(SoundRecipesCacheTest, CachedClipsAreTheRenderedOnesAndAreReallyRead) {
  const Clips fresh = SoundRecipes::MakeAll();
  test::TempDir dir;
  const BlobCache cache(dir.path(), 1);
  ExpectSameClips(SoundRecipes::MakeAll(cache), fresh);
  const std::filesystem::path file = cache.PathOf("clips");
  ASSERT_TRUE(std::filesystem::exists(file));
  ExpectSameClips(SoundRecipes::MakeAll(cache), fresh);
  // A sample planted in the file is heard: the clips came from the cache. The payload opens with
  // the clip count, then the first clip's name (its length and "MissionPass"), its rate and its
  // sample count.
  const std::size_t firstSample = 8 + 8 + std::string("MissionPass").size() + 4 + 8;
  test::RewritePayload(file, [&](std::string& p) {
    const std::int16_t planted = 12345;
    std::memcpy(p.data() + firstSample + 2 * 100, &planted, 2);
  });
  EXPECT_EQ(SoundRecipes::MakeAll(cache).at("MissionPass")->samples[100], 12345);
}

TEST(SoundRecipesCacheTest, AnUnusableCacheFileIsRenderedAgainToTheSameClipsWithOneLine) {
  const Clips fresh = SoundRecipes::MakeAll();
  std::string good;
  {
    test::TempDir dir;
    const BlobCache cache(dir.path(), 1);
    SoundRecipes::MakeAll(cache);
    good = test::ReadBytes(cache.PathOf("clips"));
  }
  std::vector<test::CacheDamage> damages = test::CacheDamages();
  // Well formed, but not these clips: a name changed, a rate changed, a clip missing.
  damages.push_back({"a clip's name changed", [](const std::filesystem::path& p) {
                       test::RewritePayload(p, [](std::string& s) { s[16] = 'X'; });
                     }});
  damages.push_back({"a clip's rate changed", [](const std::filesystem::path& p) {
                       test::RewritePayload(p, [](std::string& s) { s[8 + 8 + 11] ^= 1; });
                     }});
  damages.push_back({"one clip fewer", [](const std::filesystem::path& p) {
                       test::RewritePayload(p, [](std::string& s) { s[0] = static_cast<char>(s[0] - 1); });
                     }});
  for (const test::CacheDamage& damage : damages) {
    SCOPED_TRACE(damage.name);
    test::TempDir dir;
    const BlobCache cache(dir.path(), 1);
    test::WriteBytes(cache.PathOf("clips"), good);
    damage.apply(cache.PathOf("clips"));
    LogCapture log;
    ExpectSameClips(SoundRecipes::MakeAll(cache), fresh);
    EXPECT_EQ(log.Lines().size(), damage.repairable ? 1u : 2u);
    if (!damage.repairable) continue;
    log.Clear();
    ExpectSameClips(SoundRecipes::MakeAll(cache), fresh);
    EXPECT_TRUE(log.Lines().empty()) << "written again";
  }
}

TEST(SoundRecipesCacheTest, EveryRecipeFieldChangesTheHash) {
  const ClipRecipe base = SoundRecipes::Recipe("MissionPass");
  const std::uint64_t h = ClipSynth::Hash(base);
  EXPECT_EQ(ClipSynth::Hash(SoundRecipes::Recipe("MissionPass")), h);
  std::vector<ClipRecipe> changed(8, base);
  changed[0].name = "X";
  changed[1].peak += 0.01f;
  changed[2].loop = !base.loop;
  changed[3].seed += 1;
  changed[4].tones.pop_back();
  changed[5].tones[0].highpass += 1.0f;  // the last field of a tone
  changed[6].tones[0].wave = SynthWave::Noise;
  changed[7].tones[1].start += 0.001f;
  for (const ClipRecipe& r : changed) EXPECT_NE(ClipSynth::Hash(r), h);
}

}  // namespace
