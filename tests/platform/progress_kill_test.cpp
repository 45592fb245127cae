// The real game killed again and again against its SQLite progress file, each time after a pass it
// has stored beyond the last kill's level and then 0 to 8 more of its own writes or lines: the file
// opens intact, holds the printed pass, the next start plays on from it, and the level, skin and
// upgrade levels never go back. The moments follow what the game does; the clock only bounds waits.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "store_test_support.h"

namespace sr {
namespace {

using test::RawDb;
using test::Sibling;
using test::TempDir;

constexpr const char* kRising[] = {"CurrentLevel", "CurrentSpider", "CurrentPowerLevel", "CurrentRangeLevel",
                                   "CurrentFirerateLevel"};
// Events (writes to the log, lines of output) let go by after the round's pass before the kill.
constexpr int kDelays[] = {0, 1, 2, 3, 5, 8};
constexpr int kRounds = static_cast<int>(std::size(kDelays));
// Only a bound for a machine that has stopped: a level takes seconds even sanitized and loaded.
constexpr auto kRoundLimit = std::chrono::minutes(3);

// When the log was last written (nothing when there is none yet): every committed write touches it.
std::filesystem::file_time_type WrittenAt(const std::filesystem::path& file) {
  std::error_code ec;
  const auto at = std::filesystem::last_write_time(file, ec);
  return ec ? std::filesystem::file_time_type{} : at;
}

// The game playing headless in a child process, its output read line by line through a pipe.
class Game {
 public:
  Game(const std::filesystem::path& dataDir, const std::string& seed) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 2);
      close(fds[0]);
      close(fds[1]);
      execl(SQUADRUN_EXE, SQUADRUN_EXE, "--data-dir", dataDir.c_str(), "--seed", seed.c_str(), "autoplay",
            "--headless", "--levels", "1000", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~Game() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool started() const { return pid_ > 0 && out_ >= 0; }

  // Waits up to `ms` for output; true with `line` set when a whole line came. `ended` turns true
  // once the game has closed its output (it stopped on its own).
  bool NextLine(int ms, std::string& line) {
    for (;;) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      if (ended) return false;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) {
        ended = true;
        return false;
      }
      buffer_.append(chunk, static_cast<std::size_t>(n));
      ms = 0;  // what is there is read at once; no more waiting for this call
    }
  }

  // Kills the game and waits for it; true when the kill is what ended it.
  bool Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    reaped_ = waitpid(pid_, &status, 0) == pid_;
    return reaped_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  bool ended = false;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  std::string buffer_;
};

// An attempt's line, "level N: pass" or "level N: fail ...": N is the level played (the stored level
// + 1 when it began, so the stored level after a pass). Level -1 for any other line.
struct Attempt {
  int level = -1;
  bool pass = false;
};
Attempt AttemptOf(const std::string& line) {
  Attempt a;
  char outcome[8] = {};
  if (std::sscanf(line.c_str(), "level %d: %7[a-z]", &a.level, outcome) != 2) return {};
  a.pass = std::string(outcome) == "pass";
  return a;
}

TEST(ProgressKillTest, KilledAfterEveryStoredPassTheFileKeepsItAndNothingGoesBack) {
  TempDir dir;
  const auto file = dir / "progress.db";
  const auto log = Sibling(file, "-wal");
  std::map<std::string, int> last;
  for (int round = 0; round < kRounds; ++round) {
    Game game(dir.path(), std::to_string(round + 1));
    ASSERT_TRUE(game.started()) << "round " << round;
    const auto giveUp = std::chrono::steady_clock::now() + kRoundLimit;
    auto inTime = [&] { return std::chrono::steady_clock::now() < giveUp; };

    // A pass beyond what the file held when the round began: this round has progress to lose. The
    // first attempt plays on from the stored level.
    int passed = -1;
    int firstPlayed = -1;
    std::string line;
    auto take = [&](const std::string& text) {
      const Attempt a = AttemptOf(text);
      if (a.level < 0) return;
      if (firstPlayed < 0) firstPlayed = a.level;
      if (a.pass) passed = std::max(passed, a.level);
    };
    while (passed <= last["CurrentLevel"] && !game.ended && inTime())
      if (game.NextLine(100, line)) take(line);
    ASSERT_GT(passed, last["CurrentLevel"]) << "round " << round << ": no new pass"
                                            << (game.ended ? " (the game stopped on its own)" : " in time");

    // Then the round's own number of the game's events: a write to the log or a line of output.
    int events = 0;
    auto seen = WrittenAt(log);
    while (events < kDelays[round] && !game.ended && inTime()) {
      if (game.NextLine(1, line)) {
        take(line);
        ++events;
      }
      const auto now = WrittenAt(log);
      if (now != seen) ++events, seen = now;
    }
    ASSERT_TRUE(game.Kill()) << "round " << round << ": the game was not running to be killed";
    EXPECT_EQ(firstPlayed, last["CurrentLevel"] + 1) << "round " << round << " did not play on from the stored level";

    RawDb raw(file);
    ASSERT_TRUE(raw.ok()) << "after round " << round;
    ASSERT_EQ(raw.Text("PRAGMA quick_check"), "ok") << "after round " << round;
    std::map<std::string, int> now;
    for (const char* key : kRising) {
      const std::string k = key;
      const std::string text = raw.Text("SELECT value FROM kv WHERE key = ?1", &k);
      ASSERT_NE(text, "<prepare failed>") << "after round " << round;
      now[key] = text.empty() ? 0 : std::stoi(text);
      EXPECT_GE(now[key], last[key]) << key << " went back in round " << round;
    }
    EXPECT_GE(now["CurrentLevel"], passed) << "round " << round << ": the printed pass of level " << passed
                                           << " is not in the file";
    for (const auto& [key, value] : now) last[key] = std::max(last[key], value);
  }
  // Every round passed at least one level beyond the last.
  EXPECT_GE(last["CurrentLevel"], kRounds);
  std::printf("progress kill test: %d kills, each after a new stored pass; stored level %d, skin %d, upgrades %d/%d/%d\n",
              kRounds, last["CurrentLevel"], last["CurrentSpider"], last["CurrentPowerLevel"],
              last["CurrentFirerateLevel"], last["CurrentRangeLevel"]);
}

}  // namespace
}  // namespace sr
