// The real game, killed with SIGKILL while the receiver holds the answer to a batch it has already
// stored, then started again on the same data folder: every event in its analytics.db reaches the
// receiver exactly once, and the unanswered batch is recognised when it comes again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/game_process.h"
#include "platform/services/services_server.h"
#include "platform/store_test_support.h"

namespace sr {
namespace {

using test::RawDb;
using test::StartGame;
using test::TempDir;
using test::WaitForGame;

// A flag one thread raises and another waits for, at most a while.
class Flag {
 public:
  void Raise() {
    std::lock_guard lock(mutex_);
    up_ = true;
    changed_.notify_all();
  }
  bool Wait(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return up_; });
  }
  bool up() {
    std::lock_guard lock(mutex_);
    return up_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool up_ = false;
};

TEST(AnalyticsKilledGame, EveryEventArrivesExactlyOnceAfterTheGameIsKilledAndStartedAgain) {
  TempDir dir;
  Flag holding;
  Flag released;
  ServicesServer* serverRef = nullptr;
  std::string error;
  auto server = ServicesServer::Start(
      {0, {}, dir / "received.db", [](const std::string&) {},
       [&] {
         // Once three events are in, hold the answer of the batch that brought them: the game dies
         // not knowing it arrived.
         if (holding.up() || serverRef->Received().size() < 3) return;
         holding.Raise();
         released.Wait(std::chrono::seconds(150));
       }},
      error);
  ASSERT_NE(server, nullptr) << error;
  serverRef = server.get();
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(server->port());
  const std::vector<std::string> common = {"--data-dir", (dir / "game").string(), "--seed", "3",
                                           "--otlp-endpoint", endpoint, "--ads", "on", "--consent-region", "other"};
  auto run = [&](int levels) {
    std::vector<std::string> args = common;
    for (const char* a : {"autoplay", "--headless", "--levels"}) args.push_back(a);
    args.push_back(std::to_string(levels));
    return StartGame(args, dir / ("game-" + std::to_string(levels) + ".log"));
  };

  const pid_t first = run(6);
  ASSERT_GT(first, 0);
  const bool held = holding.Wait(std::chrono::seconds(120));
  kill(first, SIGKILL);
  int status = 0;
  waitpid(first, &status, 0);
  released.Raise();
  ASSERT_TRUE(held) << "the first game never sent three events";
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::size_t beforeRestart = server->Received().size();

  const pid_t second = run(1);
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitForGame(second, std::chrono::seconds(180)), 0) << test::ReadBytes(dir / "game-1.log");

  RawDb db(dir / "game" / "analytics.db");
  ASSERT_TRUE(db.ok());
  const std::string install = db.Text("SELECT value FROM meta WHERE key = 'install_id'");
  const int local = std::stoi(db.Text("SELECT count(*) FROM events"));
  EXPECT_EQ(db.Text("SELECT count(*) FROM events WHERE sent != 1"), "0") << "all delivered by the second run's end";
  EXPECT_EQ(db.Text("SELECT count(DISTINCT session) FROM events"), "2");

  const auto rows = server->Received();
  std::set<std::string> uids;
  for (const auto& r : rows) uids.insert(r.uid);
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(local)) << "one row per event on the device";
  EXPECT_EQ(uids.size(), rows.size());
  for (int id = 1; id <= local; ++id) EXPECT_EQ(uids.count(install + "-" + std::to_string(id)), 1u) << id;
  EXPECT_GE(server->repeats(), 1) << "the unanswered batch was sent again";
  EXPECT_GT(rows.size(), beforeRestart);
}

}  // namespace
}  // namespace sr
