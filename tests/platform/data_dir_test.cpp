// The data folder: the override wins and is created; without one, SDL's per-user folder (which
// follows XDG_DATA_HOME here) holds progress.db.
#include "platform/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/core/log.h"
#include "platform/sqlite_store.h"
#include "store_test_support.h"

namespace sr {
namespace {

// Points XDG_DATA_HOME somewhere for one test and puts the old value back.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::filesystem::path& dir) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (old_) {
      setenv("XDG_DATA_HOME", old_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(DataDirTest, OverrideIsCreatedAndHoldsTheStore) {
  test::TempDir dir;
  const auto wanted = dir / "nested/data";
  {
    ScopedDataHome home(dir / "xdg");
    EXPECT_EQ(ResolveDataDir(wanted.string()), wanted);
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
    LogCapture log;
    auto store = OpenProgressStore(wanted.string());
    ASSERT_NE(dynamic_cast<SqliteKeyValueStore*>(store.get()), nullptr);
    store->SetInt("coins", 12);
    EXPECT_EQ(log.ErrorCount(), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(wanted / "progress.db"));
  EXPECT_FALSE(std::filesystem::exists(dir / "xdg"));  // the pref folder was not touched
  EXPECT_EQ(OpenProgressStore(wanted.string())->GetInt("coins"), 12);
}

TEST(DataDirTest, WithoutOverrideTheUsersPrefFolderIsUsed) {
  test::TempDir dir;
  ScopedDataHome home(dir.path());
  const auto resolved = ResolveDataDir("");
  ASSERT_FALSE(resolved.empty());
  EXPECT_TRUE(std::filesystem::is_directory(resolved));
  // Inside the user's data home, in a folder of the game's own.
  const auto relative = std::filesystem::relative(resolved, dir.path()).string();
  EXPECT_EQ(relative.rfind("..", 0), std::string::npos) << resolved;
  EXPECT_NE(relative.find("squadrun"), std::string::npos) << resolved;

  {
    auto store = OpenProgressStore("");
    ASSERT_NE(dynamic_cast<SqliteKeyValueStore*>(store.get()), nullptr);
    store->SetInt("level", 3);
  }
  EXPECT_TRUE(std::filesystem::exists(resolved / "progress.db"));
}

}  // namespace
}  // namespace sr
