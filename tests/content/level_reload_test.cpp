// A designer's reload, headless in the real game scene: a level folder is played, a file in it is
// edited on disk and LevelReload restarts the level with the edit, stored progress untouched; a
// broken file keeps the running level, logs the content check's lines and shows them in a banner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/content_library.h"
#include "content/game_scene.h"
#include "content/level_reload.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/path/path_mover.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/text.h"
#include "game/core/pp.h"

namespace {

namespace fs = std::filesystem;
// Steps(rt, 10) at this length covers about 0.17 seconds of game time.
constexpr float kReloadStep = 1.0f / 60.0f;

class LevelReloadTest : public ::testing::Test {
 protected:
  // The fixture owns the store and game::PP is handed its address, so TearDown has to detach it
  // before this member is destroyed.
  sr::MemoryKeyValueStore store;
  fs::path dir;

  void SetUp() override {
    game::PP::SetStore(&store);
    // Naming the folder after the running test keeps two tests from editing each other's files,
    // and wiping it first drops whatever an aborted run left behind.
    dir = fs::path(SQUADRUN_TEST_BINARY_DIR) / ("reload-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteLevel(-95.0f);
    std::string order = "{\"order\": [";
    // The order repeats one level until it has kMinLevelTemplates entries, so a single file on
    // disk fills the whole list. The separator goes before each entry but the first: three entries
    // would read "Level_a", "Level_a", "Level_a".
    for (int i = 0; i < content::kMinLevelTemplates; ++i) order += std::string(i ? ", " : "") + "\"Level_a\"";
    Write("order.json", order + "]}");
  }
  void TearDown() override {
    game::PP::SetStore(nullptr);
    fs::remove_all(dir);
  }
  // Opening the stream replaces the old contents, and the temporary closes at the end of the
  // statement, so the text is on disk before a reload reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // A plain level whose path ends at `endZ` (its length tells which version is playing).
  void WriteLevel(float endZ) {
    // The path starts at the origin, so its length is the absolute value of endZ. With -95 the
    // path is 95 long and the finish stands at z = -90, five units before the end.
    Write("level_a.json", "{\"roadLength\": 100, \"roadWidth\": 10, \"path\": [[0, 0, 0], [0, 0, " +
                              std::to_string(endZ) + "]], \"finish\": {\"position\": [0, 0, " +
                              std::to_string(endZ + 5.0f) + "], \"chest\": true}}");
  }
  // Returns -1 when no mover exists, a value no real path can have, so the length check fails with
  // a readable number instead of a crash.
  static float PathLength(sr::Runtime& rt) {
    auto* mover = rt.FindObjectOfType<sr::PathMover>();
    return mover ? mover->path().length() : -1.0f;
  }
  static void Steps(sr::Runtime& rt, int n) {
    for (int i = 0; i < n; ++i) rt.Step(kReloadStep);
  }
};

TEST_F(LevelReloadTest, AnEditedFileTakesEffectOnTheRestartAndProgressStays) {
  content::ContentLibrary lib = content::ContentLibrary::Load();
  // Replaces just the levels, so the scene still gets the rest of its content from the normal
  // load.
  lib.levels = content::LoadLevels(dir.string());
  game::PP::SetCurrentLevelNumber(3);
  game::PP::SetPlayerCash(250);
  sr::Runtime rt(1);
  content::RegisterScenes(rt, lib);
  rt.LoadScene(content::kGameScene);
  Steps(rt, 10);
  EXPECT_NEAR(PathLength(rt), 95.0f, 0.01f);
  // The restart is judged against this baseline, not against an absolute count, so loads made
  // while starting up don't matter.
  const int loads = rt.sceneLoadCount();

  // Lengths of 95 and 60 are far apart next to the 0.01 tolerance, so a stale level can't pass for
  // the edited one.
  WriteLevel(-60.0f);
  const auto result = content::LevelReload::Apply(rt, lib, dir.string());
  EXPECT_TRUE(result.reloaded);
  EXPECT_TRUE(result.problems.empty());
  Steps(rt, 10);
  EXPECT_EQ(rt.sceneLoadCount(), loads + 1) << "the level restarts";
  EXPECT_NEAR(PathLength(rt), 60.0f, 0.01f) << "the edited file is what plays";
  EXPECT_EQ(game::PP::CurrentLevelNumber(), 3);
  EXPECT_EQ(game::PP::PlayerCash(), 250);
  EXPECT_EQ(rt.Find(content::LevelReload::BannerName), nullptr);
}

// All cases run against one runtime and one library, so a refused reload that altered either would
// also show up in the cases after it.
TEST_F(LevelReloadTest, ABrokenFileKeepsTheRunningLevelAndSaysWhyOnScreenAndInTheLog) {
  content::ContentLibrary lib = content::ContentLibrary::Load();
  lib.levels = content::LoadLevels(dir.string());
  sr::Runtime rt(1);
  content::RegisterScenes(rt, lib);
  rt.LoadScene(content::kGameScene);
  Steps(rt, 10);
  const int loads = rt.sceneLoadCount();

  struct Case {
    const char* what;
    std::string file, text;
    const char* expect;  // in the first problem
  };
  // The first text stops before its brackets close. In the second, waypoint 1 is the second point,
  // counting from zero, and lies at x = 20 on a road 10 wide. The third names a level that has no
  // file in the folder.
  const Case cases[] = {
      {"not JSON", "level_a.json", "{\"roadLength\": 100, \"path\": [[0, 0, 0]", "level_a.json"},
      {"a path off the road", "level_a.json",
       "{\"roadLength\": 100, \"roadWidth\": 10, \"path\": [[0, 0, 0], [20, 0, -95]], \"finish\": {\"position\": [0, 0, -90]}}",
       "waypoint 1"},
      {"an order that names no file", "order.json", "{\"order\": [\"Level_b\"]}", "order.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the good text so the end of the loop can put it back; each case then breaks one file
    // in an otherwise valid folder.
    const std::string good = [&] {
      std::ifstream in(dir / c.file);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    Write(c.file, c.text);
    // A new capture per case, opened before the reload, keeps an earlier case's error from
    // satisfying this one.
    sr::LogCapture log;
    const auto result = content::LevelReload::Apply(rt, lib, dir.string());
    EXPECT_FALSE(result.reloaded);
    ASSERT_FALSE(result.problems.empty());
    EXPECT_NE(result.problems.front().find(c.expect), std::string::npos) << result.problems.front();
    Steps(rt, 10);
    EXPECT_EQ(rt.sceneLoadCount(), loads) << "the running level plays on";
    EXPECT_NEAR(PathLength(rt), 95.0f, 0.01f);
    // A refused load must leave the library's levels as they were, not half replaced.
    EXPECT_EQ(lib.levels.order.size(), static_cast<std::size_t>(content::kMinLevelTemplates));
    bool logged = false;
    // The problem is looked for inside the line, so the log may add a prefix, but the line must
    // have the Error level.
    for (const sr::LogLine& line : log.Lines())
      logged = logged || (line.level == sr::LogLevel::Error && line.text.find(result.problems.front()) != std::string::npos);
    EXPECT_TRUE(logged) << "the content check's line is in the log";
    sr::GameObject* banner = rt.Find(content::LevelReload::BannerName);
    ASSERT_NE(banner, nullptr);
    const auto* text = banner->GetComponentInChildren<sr::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->text.find("NOT RELOADED"), std::string::npos) << text->text;
    EXPECT_NE(text->text.find(c.expect), std::string::npos) << text->text;
    Write(c.file, good);
  }
  // Mended: the next reload goes through and the restart clears the banner.
  EXPECT_TRUE(content::LevelReload::Apply(rt, lib, dir.string()).reloaded);
  // The banner is looked for after some steps because it is the restart, not the accepted reload
  // alone, that removes it.
  Steps(rt, 3);
  EXPECT_EQ(rt.Find(content::LevelReload::BannerName), nullptr);
}

TEST(LevelReloadBanner, LongLinesWrapAndManyProblemsPointToTheLog) {
  const std::vector<std::string> problems(6, "/very/long/asset/folder/levels/level_07.json: object 12 \"health\" must be a number from 0.1 to 100000");
  const std::string text = content::LevelReload::BannerText(problems);
  EXPECT_EQ(text.find("/very/long"), std::string::npos) << "the folder is left out";
  std::size_t start = 0, longest = 0;
  // Each pass measures one line up to its newline and moves on past it: "ab\ncde\n" gives 2, then
  // 3, so longest ends at 3.
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) longest = std::max(longest, nl - start);
  EXPECT_LE(longest, 46u);
  EXPECT_NE(text.find("6 problems"), std::string::npos);
  EXPECT_NE(text.find("see the log"), std::string::npos);
}

}  // namespace
