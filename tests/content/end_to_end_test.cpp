// The whole game, headless, from a fresh store on disk: splash, home, Play, the finish level, the
// new skin, the reward and the reload; then the saved progress is read back from the SQLite file
// with a connection of its own.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/core/pp.h"
#include "engine/storage/key_value_store.h"
#include "platform/sqlite_store.h"
#include "platform/store_test_support.h"

namespace {

int ReadStored(const std::filesystem::path& file, const char* key) {
  sqlite3* db = nullptr;
  int value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

// Builds the game on the store PP points at, starting at `scene`, and lets the bot play until its
// first attempt has ended and the next one has loaded.
std::vector<content::LevelResult> PlayOneAttempt(const content::ContentLibrary& library, int scene,
                                                 std::uint64_t seed) {
  sr::Runtime rt(seed);
  content::RegisterScenes(rt, library);
  rt.LoadScene(scene);
  content::AutoplayBot bot(rt, seed);
  for (int frame = 0; frame < 60 * 120 && bot.results().empty(); ++frame) {
    bot.Tick();
    rt.Step(1.0f / 60.0f);
  }
  return bot.results();
}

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
  EXPECT_EQ(ReadStored(file, "CurrentSpider"), 1);
  EXPECT_EQ(ReadStored(file, "PlayerCash"), 150);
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

}  // namespace
