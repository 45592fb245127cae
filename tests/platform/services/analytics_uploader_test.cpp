// The analytics worker against a real loopback receiver: every event lands in analytics.db with its
// columns; nothing leaves before upload is allowed; batches arrive once allowed; a dead receiver
// means one line, a kept queue and a later retry; a queue that cannot drain keeps its latest
// events; a batch the receiver cannot read is not resent;
// and a game killed with SIGKILL while its batch was in flight has every event delivered exactly once
// after it starts again.
#include "platform/services/analytics_uploader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>

#include "platform/services/http_transport.h"
#include "platform/services/services_server.h"
#include "platform/store_test_support.h"
#include "services_test_support.h"

namespace sr {
namespace {

using test::Gate;
using test::Lines;
using test::RawDb;
using test::TempDir;

constexpr auto kSettle = std::chrono::seconds(10);

std::unique_ptr<ServicesServer> Receiver(const TempDir& dir, int port = 0, std::function<void()> afterStore = {}) {
  std::string error;
  auto server = ServicesServer::Start(
      {port, {}, dir / "received.db", [](const std::string&) {}, std::move(afterStore)}, error);
  EXPECT_NE(server, nullptr) << error;
  return server;
}

AnalyticsUploader::Options Options(const TempDir& dir, int port, Lines& lines) {
  AnalyticsUploader::Options o;
  o.databaseFile = dir / AnalyticsDatabase::kFileName;
  o.settings.otlpEndpoint = port > 0 ? "http://127.0.0.1:" + std::to_string(port) : "";
  o.settings.timeoutMs = 2000;
  o.settings.batchSize = 4;
  o.settings.retryMinMs = 60000;  // a retry in a test comes from RetryNow, never from waiting
  o.settings.retryMaxMs = 60000;
  o.lines = lines.Sink();
  return o;
}

void RecordLevels(AnalyticsUploader& up, int from, int to) {
  for (int level = from; level <= to; ++level)
    up.Record("events", "KVX_LevelStart_V1", nlohmann::json{{"QZ_Current_Level", std::to_string(level)}}.dump());
}

std::set<std::string> Uids(const std::vector<ServicesServer::Row>& rows) {
  std::set<std::string> uids;
  for (const auto& r : rows) uids.insert(r.uid);
  return uids;
}

TEST(AnalyticsUploader, EveryEventIsStoredWithItsColumnsAndNothingLeavesWithoutConsent) {
  TempDir dir;
  auto server = Receiver(dir);
  Lines lines;
  std::string session;
  {
    AnalyticsUploader up(Options(dir, server->port(), lines));
    session = up.session();
    up.Record("events", "KVX_LevelStart_V1", R"({"QZ_Current_Level":"1"})");
    up.Record("design", "LevelStart1", R"({"value":1.0})");
    ASSERT_TRUE(up.WaitUntilSettled(kSettle));
    EXPECT_EQ(up.stats().stored, 2);
    EXPECT_EQ(up.stats().requests, 0);
    EXPECT_TRUE(up.stats().databasePersistent);
  }
  EXPECT_TRUE(server->Received().empty());
  EXPECT_TRUE(lines.Errors().empty());

  RawDb db(dir / AnalyticsDatabase::kFileName);
  ASSERT_TRUE(db.ok());
  EXPECT_EQ(db.Text("SELECT count(*) FROM events WHERE sent = 0"), "2");
  EXPECT_EQ(db.Text("SELECT group_concat(service || ' ' || name || ' ' || parameters, ' | ') FROM events"),
            R"(events KVX_LevelStart_V1 {"QZ_Current_Level":"1"} | design LevelStart1 {"value":1.0})");
  EXPECT_EQ(db.Text("SELECT DISTINCT session FROM events"), session);
  EXPECT_EQ(db.Text("SELECT time > 1700000000000 FROM events LIMIT 1"), "1");  // Unix milliseconds
}

TEST(AnalyticsUploader, OnceAllowedTheQueueIsDeliveredInBatchesWithItsValues) {
  TempDir dir;
  auto server = Receiver(dir);
  Lines lines;
  AnalyticsUploader up(Options(dir, server->port(), lines));
  RecordLevels(up, 1, 9);
  up.Record("design", "LevelComplete9", R"({"value":9.0})");
  ASSERT_TRUE(up.WaitUntilSettled(kSettle));
  up.SetUploadAllowed(true);
  ASSERT_TRUE(up.WaitUntilSettled(kSettle));

  const auto rows = server->Received();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(up.stats().requests, 3);  // batches of at most 4
  EXPECT_EQ(up.stats().unsent, 0);
  EXPECT_EQ(rows[0].event.name, "KVX_LevelStart_V1");
  EXPECT_EQ(rows[0].event.service, "events");
  EXPECT_EQ(rows[0].event.session, up.session());
  EXPECT_EQ(rows[0].event.parameters, R"({"QZ_Current_Level":"1"})");
  EXPECT_EQ(rows[9].event.name, "LevelComplete9");
  EXPECT_EQ(rows[9].event.service, "design");
  EXPECT_EQ(rows[9].event.parameters, R"({"value":9.0})");
  EXPECT_EQ(Uids(rows).size(), 10u);
  RawDb db(dir / AnalyticsDatabase::kFileName);
  EXPECT_EQ(db.Text("SELECT count(*) FROM events WHERE sent = 1"), "10");
  EXPECT_TRUE(lines.Errors().empty());
}

TEST(AnalyticsUploader, NothingLeavesUntilConsentAllowsAndThenItAllDoes) {
  TempDir dir;
  auto server = Receiver(dir);
  Lines lines;
  std::atomic<bool> consent{false};
  AnalyticsUploader up(Options(dir, server->port(), lines));
  up.SetConsentCheck([&consent] { return consent.load(); });
  up.SetUploadAllowed(true);
  RecordLevels(up, 1, 3);
  ASSERT_TRUE(up.WaitUntilSettled(kSettle));  // settled: stored, and held back by consent
  EXPECT_EQ(up.stats().stored, 3);
  EXPECT_EQ(up.stats().requests, 0);
  EXPECT_TRUE(server->Received().empty());

  // Nobody tells the worker that the user answered: it notices by itself within a moment.
  consent = true;
  ASSERT_TRUE(up.WaitUntilSettled(kSettle));
  EXPECT_EQ(server->Received().size(), 3u);
}

TEST(AnalyticsUploader, ADeadReceiverKeepsTheQueueAndALaterRetryDeliversIt) {
  TempDir dir;
  int port = 0;
  {
    auto gone = Receiver(dir);
    port = gone->port();
  }
  Lines lines;
  auto up = std::make_unique<AnalyticsUploader>(Options(dir, port, lines));
  up->SetUploadAllowed(true);
  RecordLevels(*up, 1, 3);
  ASSERT_TRUE(lines.WaitFor("failed"));
  RecordLevels(*up, 4, 5);  // during the outage: stored, no second line
  EXPECT_EQ(up->stats().requests, 1) << "no retry before the back-off ends";
  auto server = Receiver(dir, port);
  ASSERT_NE(server, nullptr);
  up->RetryNow();
  ASSERT_TRUE(up->WaitUntilSettled(kSettle));
  up.reset();  // closes its kept-alive connection, so the server stops at once

  EXPECT_EQ(server->Received().size(), 5u);
  ASSERT_EQ(lines.Errors().size(), 1u) << "one line per outage";
  EXPECT_NE(lines.Errors()[0].find("127.0.0.1:" + std::to_string(port) + "/v1/logs"), std::string::npos)
      << lines.Errors()[0];
  EXPECT_TRUE(lines.WaitFor("works again"));
}

// A device that cannot send for a long time (no upload address at all, or a receiver it may not
// or cannot reach) keeps only the latest max_unsent events and says so once when it starts dropping:
// as information when nothing could ever be sent, as an error when events that should have been
// delivered are lost.
TEST(AnalyticsUploader, ALongWaitKeepsOnlyTheLatestEventsWithOneLine) {
  struct Case {
    const char* name;
    bool receiver;
    bool error;
    const char* line;
  };
  const Case cases[] = {
      {"no upload address", false, false,
       "Analytics: no upload address, so this device keeps only the latest 10 events; dropping the oldest"},
      {"events waiting for a receiver", true, true, "Analytics: more than 10 events wait to be sent; dropping the oldest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Lines lines;
    // A receiver is named but never allowed, so nothing leaves and the queue only grows.
    auto options = Options(dir, c.receiver ? 9 : 0, lines);
    options.settings.maxUnsent = 10;
    {
      AnalyticsUploader up(std::move(options));
      RecordLevels(up, 1, 25);
      ASSERT_TRUE(up.WaitUntilSettled(kSettle));
      EXPECT_EQ(up.stats().stored, 25);
      EXPECT_EQ(up.stats().unsent, 10);
      RecordLevels(up, 26, 30);  // still dropping: no second line
      ASSERT_TRUE(up.WaitUntilSettled(kSettle));
      EXPECT_EQ(up.stats().unsent, 10);
    }
    RawDb db(dir / AnalyticsDatabase::kFileName);
    EXPECT_EQ(db.Text("SELECT count(*) FROM events"), "10");
    EXPECT_EQ(db.Text("SELECT parameters FROM events ORDER BY id LIMIT 1"), R"({"QZ_Current_Level":"21"})");
    EXPECT_EQ(db.Text("SELECT parameters FROM events ORDER BY id DESC LIMIT 1"), R"({"QZ_Current_Level":"30"})");
    const auto errors = lines.Errors();
    const auto infos = lines.Infos();
    const auto& said = c.error ? errors : infos;
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.line);
    EXPECT_TRUE((c.error ? infos : errors).empty());
  }
}

TEST(AnalyticsUploader, ClosingDoesNotWaitAgainOnAReceiverThatStoppedAnswering) {
  TempDir dir;
  // Takes every request and never answers in time.
  Gate release;
  httplib::Server silent;
  std::atomic<int> posts{0};
  silent.Post("/v1/logs", [&](const httplib::Request&, httplib::Response& res) {
    ++posts;
    release.Wait();
    res.status = 200;
  });
  const int port = silent.bind_to_any_port("127.0.0.1");
  std::thread serving([&silent] { silent.listen_after_bind(); });
  while (!silent.is_running()) std::this_thread::yield();

  Lines lines;
  auto options = Options(dir, port, lines);
  options.settings.timeoutMs = 150;
  auto up = std::make_unique<AnalyticsUploader>(std::move(options));
  up->SetUploadAllowed(true);
  RecordLevels(*up, 1, 2);
  ASSERT_TRUE(lines.WaitFor("failed"));
  RecordLevels(*up, 3, 3);
  up.reset();  // stores the last event; no second wait on the silent receiver
  release.Open();
  silent.stop();
  serving.join();
  EXPECT_EQ(posts.load(), 1);
  RawDb db(dir / AnalyticsDatabase::kFileName);
  EXPECT_EQ(db.Text("SELECT count(*) FROM events WHERE sent = 0"), "3") << "kept for the next run";
}

TEST(AnalyticsUploader, WithoutTheHttpModuleEventsStayOnTheDeviceWithOneLine) {
  TempDir dir;
  auto server = Receiver(dir);
  Lines lines;
  {
    auto options = Options(dir, server->port(), lines);
    options.transport = [](std::string& why) -> const HttpTransport* {
      why = "cannot load /nowhere/libsquadrun-http.so";
      return nullptr;
    };
    AnalyticsUploader up(std::move(options));
    up.SetUploadAllowed(true);
    RecordLevels(up, 1, 3);
    ASSERT_TRUE(up.WaitUntilSettled(kSettle)) << "nothing can be sent, so nothing is waited for";
    RecordLevels(up, 4, 5);
    ASSERT_TRUE(up.WaitUntilSettled(kSettle));
    EXPECT_EQ(up.stats().stored, 5);
    EXPECT_EQ(up.stats().requests, 0);
  }
  EXPECT_TRUE(server->Received().empty());
  ASSERT_EQ(lines.Errors().size(), 1u);
  EXPECT_NE(lines.Errors()[0].find("/nowhere/libsquadrun-http.so"), std::string::npos) << lines.Errors()[0];
  RawDb db(dir / AnalyticsDatabase::kFileName);
  EXPECT_EQ(db.Text("SELECT count(*) FROM events WHERE sent = 0"), "5") << "kept for a run that can send them";
}

TEST(AnalyticsUploader, BatchesTheReceiverCannotReadAreNotSentAgain) {
  TempDir dir;
  // A receiver that answers 400 to everything, as a collector does to a body it cannot parse.
  httplib::Server bad;
  std::atomic<int> posts{0};
  bad.Post("/v1/logs", [&posts](const httplib::Request&, httplib::Response& res) {
    ++posts;
    res.status = 400;
  });
  const int port = bad.bind_to_any_port("127.0.0.1");
  std::thread serving([&bad] { bad.listen_after_bind(); });
  while (!bad.is_running()) std::this_thread::yield();

  Lines lines;
  {
    AnalyticsUploader up(Options(dir, port, lines));
    up.SetUploadAllowed(true);
    RecordLevels(up, 1, 2);
    ASSERT_TRUE(up.WaitUntilSettled(kSettle));
    EXPECT_EQ(up.stats().unsent, 0);
  }
  bad.stop();
  serving.join();
  EXPECT_EQ(posts.load(), 1);
  EXPECT_EQ(lines.Errors().size(), 1u);
  RawDb db(dir / AnalyticsDatabase::kFileName);
  EXPECT_EQ(db.Text("SELECT count(*) FROM events WHERE sent = 2"), "2");
}

TEST(AnalyticsUploader, AGameKilledWhileItsBatchIsInFlightDeliversEveryEventExactlyOnce) {
  TempDir dir;
  // The game is forked before this process starts any thread (a fork copies only the calling
  // thread, and a lock another thread held would stay locked in the child); it learns the
  // receiver's port through a pipe.
  int portPipe[2];
  ASSERT_EQ(pipe(portPipe), 0);
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that failed before killing it
    close(portPipe[1]);
    int port = 0;
    if (read(portPipe[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) _exit(2);
    Lines lines;
    AnalyticsUploader up(Options(dir, port, lines));
    RecordLevels(up, 1, 10);
    up.WaitUntilSettled(kSettle);  // all ten committed before any is sent
    up.SetUploadAllowed(true);
    for (;;) pause();  // until SIGKILL
  }
  close(portPipe[0]);

  // The receiver stores the first batch, then holds its answer until the game is dead: the game
  // never learns that batch arrived and must send it again after the restart.
  Gate killed;
  std::atomic<int> batches{0};
  Gate firstStored;
  auto server = Receiver(dir, 0, [&] {
    if (batches++ == 0) {
      firstStored.Open();
      killed.Wait();
    }
  });
  const int port = server->port();
  EXPECT_EQ(write(portPipe[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  close(portPipe[1]);
  ASSERT_GT(child, 0);
  const bool stored = firstStored.Wait(kSettle);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  killed.Open();
  ASSERT_TRUE(stored) << "the first batch never reached the receiver";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(server->Received().size(), 4u);  // one batch taken, never answered

  // The game starts again on the same data folder.
  Lines lines;
  AnalyticsUploader up(Options(dir, port, lines));
  up.SetUploadAllowed(true);
  ASSERT_TRUE(up.WaitUntilSettled(kSettle));

  const auto rows = server->Received();
  EXPECT_EQ(rows.size(), 10u);
  EXPECT_EQ(Uids(rows).size(), 10u);
  EXPECT_EQ(server->repeats(), 4);  // the unanswered batch came again and was recognised
  std::vector<std::string> levels;
  for (const auto& r : rows) levels.push_back(nlohmann::json::parse(r.event.parameters)["QZ_Current_Level"]);
  EXPECT_EQ(levels, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  RawDb db(dir / AnalyticsDatabase::kFileName);
  EXPECT_EQ(db.Text("SELECT count(*) FROM events WHERE sent = 1"), "10");
  EXPECT_EQ(db.Text("SELECT count(*) FROM events"), "10");
}

TEST(AnalyticsUploader, AnUnusableDatabaseIsMovedAsideAndEventsStillFlow) {
  TempDir dir;
  test::WriteBytes(dir / AnalyticsDatabase::kFileName, std::string(4096, 'x'));
  auto server = Receiver(dir);
  Lines lines;
  {
    AnalyticsUploader up(Options(dir, server->port(), lines));
    up.SetUploadAllowed(true);
    RecordLevels(up, 1, 2);
    ASSERT_TRUE(up.WaitUntilSettled(kSettle));
    EXPECT_TRUE(up.stats().databasePersistent);
  }
  EXPECT_EQ(server->Received().size(), 2u);
  ASSERT_EQ(lines.Errors().size(), 1u);
  EXPECT_NE(lines.Errors()[0].find("moved it aside"), std::string::npos) << lines.Errors()[0];
  EXPECT_TRUE(std::filesystem::exists(test::Sibling(dir / AnalyticsDatabase::kFileName, ".bad-1")));
}

}  // namespace
}  // namespace sr
