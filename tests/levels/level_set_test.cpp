// The shipped level set played headless by the bot through the real input path, from the three
// places a player starts a template from: a fresh install (the templates in the order of play, the
// bot shopping and taking skins as it goes), the fifth skin with the upgrades a player has by then,
// and the last skin with every upgrade at its cap. A good player passes every template within a few
// attempts and nothing logs an error; a careless player fails some of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "game/core/pp.h"
#include "game/data/upgrade_data.h"

namespace {

using content::AutoplayBot;
using content::LevelResult;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTemplates = 16;
constexpr int kMaxAttempts = 6;           // a good player passes every template within this many
constexpr float kStuckSeconds = 150.0f;  // a run this long is given up on (and fails the test)

struct StartingPoint {
  const char* name;
  int skin;
  int power, fireRate, range;
};

class LevelSetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { library = std::make_unique<content::ContentLibrary>(content::ContentLibrary::Load()); }
  static void TearDownTestSuite() { library.reset(); }
  static inline std::unique_ptr<content::ContentLibrary> library;

  void TearDown() override { game::PP::SetStore(nullptr); }

  // Plays from the progress in `store` until `passes` levels are passed or `maxAttempts` attempts
  // have ended; returns every attempt.
  static std::vector<LevelResult> Play(sr::KeyValueStore& store, int passes, int maxAttempts,
                                       AutoplayBot::Carelessness carelessness, std::uint64_t seed) {
    game::PP::SetStore(&store);
    sr::Runtime rt(seed);
    content::RegisterScenes(rt, *library);
    rt.LoadScene(content::kGameScene);
    AutoplayBot bot(rt, seed);
    bot.carelessness = carelessness;
    auto passed = [&] {
      int n = 0;
      for (const LevelResult& r : bot.results()) n += r.outcome == "pass";
      return n;
    };
    const int maxFrames = static_cast<int>(static_cast<float>(maxAttempts) * (kStuckSeconds + 30.0f) / kFrame);
    for (int frame = 0; frame < maxFrames && passed() < passes && static_cast<int>(bot.results().size()) < maxAttempts;
         ++frame) {
      bot.Tick();
      rt.Step(kFrame);
      if (bot.runSeconds() > kStuckSeconds) bot.GiveUp();
    }
    game::PP::SetStore(nullptr);
    return bot.results();
  }

  static void Prepare(sr::MemoryKeyValueStore& store, const StartingPoint& start, int level) {
    store.SetInt(game::PP::CurrentLevelNumber_Key, level);
    store.SetInt(game::PP::CurrentSpider_Key, start.skin);
    store.SetInt(game::PP::CurrentPowerLevel_Key, start.power);
    store.SetInt(game::PP::CurrentFirerateLevel_Key, start.fireRate);
    store.SetInt(game::PP::CurrentRangeLevel_Key, start.range);
  }

  // Every template from the same progress: each must be passed within kMaxAttempts.
  static void PassEveryTemplateFrom(const StartingPoint& start) {
    for (int level = 0; level < kTemplates; ++level) {
      sr::LogCapture log;
      sr::MemoryKeyValueStore store;
      Prepare(store, start, level);
      const auto results = Play(store, 1, kMaxAttempts, AutoplayBot::Carelessness::Never, 100 + level);
      ASSERT_FALSE(results.empty()) << start.name << ", template " << level << ": no attempt ended";
      EXPECT_EQ(results.back().outcome, "pass")
          << start.name << ", template " << level << ": not passed in " << results.size() << " attempts";
      for (const LevelResult& r : results) {
        EXPECT_EQ(r.level, level + 1) << start.name;
        EXPECT_NE(r.outcome, "timeout") << start.name << ", template " << level;
      }
      EXPECT_EQ(log.ErrorCount(), 0) << start.name << ", template " << level;
    }
  }
};

// A new player meets the templates in the order of play, buying upgrades and taking skins on the way.
TEST_F(LevelSetTest, AFreshPlayerPassesEveryTemplateInOrder) {
  sr::LogCapture log;
  sr::MemoryKeyValueStore store;
  const auto results = Play(store, kTemplates, kTemplates * kMaxAttempts, AutoplayBot::Carelessness::Never, 21);
  std::vector<int> attempts(kTemplates, 0);
  int passes = 0;
  for (const LevelResult& r : results) {
    ASSERT_GE(r.level, 1);
    ASSERT_LE(r.level, kTemplates);
    ++attempts[static_cast<std::size_t>(r.level - 1)];
    EXPECT_NE(r.outcome, "timeout") << "level " << r.level;
    passes += r.outcome == "pass";
  }
  EXPECT_EQ(passes, kTemplates);
  for (int i = 0; i < kTemplates; ++i) EXPECT_LE(attempts[static_cast<std::size_t>(i)], kMaxAttempts) << "level " << i + 1;
  EXPECT_GT(store.GetInt(game::PP::CurrentSpider_Key, 0), 5);  // skins were taken on the way
  EXPECT_EQ(log.ErrorCount(), 0);
}

// The fifth skin, with what the bot's own fresh runs have bought by then (levels 8 to 10).
TEST_F(LevelSetTest, APlayerOnTheFifthSkinPassesEveryTemplate) {
  PassEveryTemplateFrom({"skin 5", 5, 3, 3, 3});
}

TEST_F(LevelSetTest, AMaxedPlayerOnTheLastSkinPassesEveryTemplate) {
  const int skin = game::Upgrade_Data::LargestSkin;
  const int cap = 3 * skin + 3;
  PassEveryTemplateFrom({"last skin, maxed", skin, cap, cap, cap});
}

// One careless attempt at every template from the fifth skin: some of them end in a fail.
TEST_F(LevelSetTest, ACarelessPlayerFailsSomeTemplates) {
  sr::LogCapture log;
  int fails = 0, passes = 0;
  for (int level = 0; level < kTemplates; ++level) {
    sr::MemoryKeyValueStore store;
    Prepare(store, {"careless", 5, 3, 3, 3}, level);
    const auto results = Play(store, 1, 1, AutoplayBot::Carelessness::Always, 300 + level);
    ASSERT_EQ(results.size(), 1u) << "template " << level;
    fails += results[0].outcome == "fail";
    passes += results[0].outcome == "pass";
  }
  EXPECT_GE(fails, 4);
  EXPECT_GE(passes, 1);  // and the levels without a hazard in the middle are passed anyway
  EXPECT_EQ(log.ErrorCount(), 0);
}

}  // namespace
