// The real game killed mid-level, many times over, against its SQLite progress file: after every
// kill the file opens intact and no stored value that only ever rises (the level, the skin, the
// upgrade levels) has gone back. The bot plays on from the file each time, so the kills land at many
// different moments of play: in a run, on the pass screen, during a purchase.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "store_test_support.h"

namespace sr {
namespace {

using test::RawDb;
using test::Sibling;
using test::TempDir;

constexpr const char* kRising[] = {"CurrentLevel", "CurrentSpider", "CurrentPowerLevel", "CurrentRangeLevel",
                                   "CurrentFirerateLevel"};

// When the log was last written (nothing when there is none yet): every committed write touches it.
std::filesystem::file_time_type WrittenAt(const std::filesystem::path& file) {
  std::error_code ec;
  const auto at = std::filesystem::last_write_time(file, ec);
  return ec ? std::filesystem::file_time_type{} : at;
}

TEST(ProgressKillTest, KilledMidLevelManyTimesTheStoredValuesNeverGoBack) {
  TempDir dir;
  const auto file = dir / "progress.db";
  std::map<std::string, int> last;
  int kills = 0;
  constexpr int kKills = 20;
  for (int i = 0; i < kKills; ++i) {
    const std::string seed = std::to_string(i + 1);
    const pid_t pid = fork();
    if (pid == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 1);
      dup2(devNull, 2);
      execl(SQUADRUN_EXE, SQUADRUN_EXE, "--data-dir", dir.path().c_str(), "--seed", seed.c_str(), "autoplay",
            "--headless", "--levels", "1000", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The kill comes after the child's (i % 6 + 3)th write to the log since it started: a moment
    // chosen by what the game does, not by the clock. The clock only bounds the wait.
    auto seen = WrittenAt(Sibling(file, "-wal"));
    int writes = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (writes < i % 6 + 3 && std::chrono::steady_clock::now() < giveUp) {
      const auto now = WrittenAt(Sibling(file, "-wal"));
      if (now != seen) ++writes, seen = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended on its own (exit " << WEXITSTATUS(status) << ") at kill " << i;
    ++kills;

    RawDb raw(file);
    ASSERT_TRUE(raw.ok()) << "after kill " << i;
    ASSERT_EQ(raw.Text("PRAGMA quick_check"), "ok") << "after kill " << i;
    for (const char* key : kRising) {
      const std::string k = key;
      // Before the first start has made the table there is nothing to compare.
      const std::string text = raw.Text("SELECT value FROM kv WHERE key = ?1", &k);
      if (text == "<prepare failed>") continue;
      const int value = text.empty() ? 0 : std::stoi(text);
      EXPECT_GE(value, last[key]) << key << " went back after kill " << i;
      last[key] = value;
    }
  }
  EXPECT_EQ(kills, kKills);
  // How far play got depends on the machine's speed (on a loaded one the kills can all land before
  // the first pass), so it is reported, not asserted.
  std::printf("progress kill test: %d kills, stored level reached %d, skin %d, no value went back\n", kills,
              last["CurrentLevel"], last["CurrentSpider"]);
}

}  // namespace
}  // namespace sr
