// The whole game, headless, from a fresh store on disk: splash, home, Play, the first level, the
// reward and the reload; then the saved progress is read back from the SQLite file
// with a connection of its own.
#include <gtest/gtest.h>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/core/pp.h"
#include "engine/storage/key_value_store.h"
#include "platform/sqlite_store.h"
#include "platform/store_test_support.h"
#include "play_helpers.h"

namespace {

using contenttest::PlayOneAttempt;
using contenttest::ReadStored;

TEST(EndToEndTest, FreshPlayerFinishesTheFirstLevelAndItIsSaved) {
  sr::test::TempDir dir;
  const auto file = dir / "progress.db";
  sr::LogCapture log;
  std::vector<content::LevelResult> results;
  {
    auto store = sr::SqliteKeyValueStore::Open(file);
    game::PP::SetStore(store.get());
    results = PlayOneAttempt(content::ContentLibrary::Load(), content::kSplashScene, 11);
    game::PP::SetStore(nullptr);
  }
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].level, 1);
  EXPECT_EQ(results[0].outcome, "pass");
  EXPECT_EQ(log.ErrorCount(), 0);

  EXPECT_EQ(ReadStored(file, "CurrentLevel"), 1);
  // The first level ends at the row of its smashing stretch that the squad cannot break: a pass
  // without a new skin, paid with the reward and what the squad picked up on the way.
  EXPECT_EQ(ReadStored(file, "CurrentSpider"), -1);  // never written: still the first skin
  EXPECT_EQ(ReadStored(file, "PlayerCash"), results[0].cash);
  EXPECT_GT(ReadStored(file, "PlayerCash"), 150);
  EXPECT_EQ(ReadStored(file, "Music"), 1);  // the splash's first-run settings
  EXPECT_EQ(ReadStored(file, "Vibration"), 1);
}

// A player who has taken every skin (stored skin 19) still plays: the leader row exists, and the
// finish goes straight to the pass screen.
TEST(EndToEndTest, PlayerWithEverySkinTakenPlaysOnWithoutErrors) {
  sr::MemoryKeyValueStore store;
  store.SetInt("CurrentSpider", 19);
  game::PP::SetStore(&store);
  sr::LogCapture log;
  const auto results = PlayOneAttempt(content::ContentLibrary::Load(), content::kGameScene, 5);
  game::PP::SetStore(nullptr);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, "pass");
  EXPECT_EQ(store.GetInt("CurrentSpider", -1), 19);
  EXPECT_EQ(store.GetInt("CurrentLevel", -1), 1);
  EXPECT_EQ(log.ErrorCount(), 0);
}

// A stored level number at the top of the int range plays on: it reads as the largest counter with
// one error line (not one per read), the level is played and passed, and nothing overflows (the
// sanitized build traps signed overflow).
TEST(EndToEndTest, LevelNumberAtTheTopOfTheRangePlaysOnWithOneErrorLine) {
  sr::MemoryKeyValueStore store;
  store.SetInt("CurrentLevel", 2147483647);
  store.SetInt("PlayerCurrentFailedAttempts", 2147483647);
  game::PP::SetStore(&store);
  sr::LogCapture log;
  const auto results = PlayOneAttempt(content::ContentLibrary::Load(), content::kGameScene, 5);
  game::PP::SetStore(nullptr);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].level, game::PP::MaxCounter + 1);
  int levelLines = 0;
  for (const auto& line : log.Lines()) {
    if (line.level != sr::LogLevel::Error) continue;
    EXPECT_NE(line.text.find("is at the largest value a counter keeps"), std::string::npos) << line.text;
    levelLines += line.text.find("Progress CurrentLevel = 2147483647") != std::string::npos;
  }
  EXPECT_EQ(levelLines, 1);
  EXPECT_GE(store.GetInt("CurrentLevel", 0), game::PP::MaxCounter);  // never wrapped to a negative
}

}  // namespace
