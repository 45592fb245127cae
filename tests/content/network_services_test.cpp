// The game's own service components over the real providers and a real loopback server: the remote
// values reach the progress store (and a failed fetch keeps what was there), and the level events
// of both analytics services arrive at the receiver, but only once consent lets them leave.
#include "platform/services/network_services.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/services/recording_services.h"
#include "engine/services/services.h"
#include "game/core/pp.h"
#include "game/services/analytics_connection.h"
#include "game/services/analytics_mediator.h"
#include "game/services/rc_values_accessor.h"
#include "platform/services/services_server.h"
#include "platform/store_test_support.h"

namespace sr {
namespace {

using game::PP;
using test::RawDb;
using test::TempDir;
using test::WriteBytes;

// Each test builds a Runtime whose Services are filled by NetworkServices::Install, with the
// providers pointed at a server on the loopback address. The order is Serve if a server is needed,
// then Install, then the game component, which uses the providers as frames are stepped. Results
// come from other threads, so a test waits with StepUntil for what needs frames and with
// WaitForRows for what reaches the receiver. Progress values end in the in-memory store behind PP,
// events in analytics.db in the temporary directory.
class NetworkServicesTest : public ::testing::Test {
 protected:
  TempDir dir;
  MemoryKeyValueStore store;
  LogCapture log;
  std::unique_ptr<ServicesServer> server;
  // Held by the server's callback and by WaitForRows, so a notification cannot fall between that
  // wait's look at the rows and its going to sleep.
  std::mutex mutex;
  std::condition_variable stored;
  int batches = 0;
  std::unique_ptr<Runtime> rt = std::make_unique<Runtime>(5);
  Services& services = rt->GetOrAddSystem<Services>();
  // Owned by the runtime's services, so the reference is dead once TearDown resets rt. It also
  // relies on rt and services being declared above it.
  RecordingConsent& consent = services.SetConsent(std::make_unique<RecordingConsent>());

  void SetUp() override { PP::SetStore(&store); }
  void TearDown() override {
    rt.reset();  // the providers finish before the server goes
    server.reset();
    // Cleared last, so whatever the runtime writes while it is torn down still finds a store.
    PP::SetStore(nullptr);
  }

  void Serve(const std::string& values) {
    WriteBytes(dir / "values.json", values);
    std::string error;
    // Port 0 lets the system pick a free port; Url reads the real one back, so it may be called
    // only after Serve.
    server = ServicesServer::Start({0, dir / "values.json", dir / "received.db", [](const std::string&) {},
                                    [this] {
                                      std::lock_guard lock(mutex);
                                      ++batches;
                                      stored.notify_all();
                                    }},
                                   error);
    ASSERT_NE(server, nullptr) << error;
  }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(server->port()) + path; }

  void Install(const std::string& remoteUrl, const std::string& otlp) {
    ServicesConfig config;
    config.remoteConfig.url = remoteUrl;
    // Both timeouts are 2 s against the 10 s of StepUntil, so a request that hangs shows up as a
    // logged failure before the test gives up.
    config.remoteConfig.timeoutMs = 2000;
    config.analytics.otlpEndpoint = otlp;
    config.analytics.timeoutMs = 2000;
    NetworkServices::Install(services, config, dir.path());
  }

  // Steps frames until `done` holds; the providers work on their own threads meanwhile.
  bool StepUntil(const std::function<bool()>& done) {
    // The limit is real time, not frames: the awaited work runs on other threads, and frames here
    // may pass much faster than 60 a second.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      rt->Step(1.0f / 60.0f);
      std::this_thread::yield();
    }
    return true;
  }
  bool LineHas(const std::string& part) const {
    for (const auto& l : log.Lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
  bool WaitForRows(std::size_t n) {
    std::unique_lock lock(mutex);
    // The predicate counts rows, not notifications, so one batch of three or three batches of one
    // both satisfy it. No frames are stepped while it waits.
    return stored.wait_for(lock, std::chrono::seconds(10), [&] { return server->Received().size() >= n; });
  }
};

TEST_F(NetworkServicesTest, RemoteValuesFromTheServerReachTheStore) {
  Serve(R"({"Ads_Frequency": 3, "MaxUpgradePrice": 1500, "PlayerFailedAttempts": 4294967298})");
  Install(Url(ServicesServer::kConfigPath), "");
  rt->CreateGameObject("RC").AddComponent<game::RC_Values_Accessor>();
  // The store starts empty, so the key can only come from the fetch, not from a default of PP. The
  // checks below step no further, so the other values must be stored by the same frame.
  ASSERT_TRUE(StepUntil([&] { return store.HasKey(PP::Ads_Frequency_Key); }));
  EXPECT_EQ(PP::Ads_Frequency(), 3);
  EXPECT_EQ(PP::MaxUpgradePrice(), 1500);
  EXPECT_EQ(PP::PlayerTotalFailedAttempts(), 2) << "2^32 + 2 keeps its low 32 bits";
  EXPECT_TRUE(LineHas("Remote data loaded and ready for use. Last fetch time "));
  EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(NetworkServicesTest, WithoutAnAddressTheFetchFailsAsWithoutNetwork) {
  Install("", "");
  rt->CreateGameObject("RC").AddComponent<game::RC_Values_Accessor>();
  ASSERT_TRUE(StepUntil([&] { return log.ErrorCount() > 0; }));
  EXPECT_TRUE(log.Contains("FetchComplete was unsuccessful\nLastFetchStatus: Failure"));
  EXPECT_EQ(log.ErrorCount(), 1);
  EXPECT_FALSE(store.HasKey(PP::Ads_Frequency_Key));
  // With no key stored, 2 is the default that PP returns.
  EXPECT_EQ(PP::Ads_Frequency(), 2);
}

TEST_F(NetworkServicesTest, AServerErrorKeepsTheValuesAnEarlierRunStored) {
  Serve("this is not JSON");  // our server answers 500 for it
  // Differs from the default of 2, so a kept value can be told from a lost one.
  store.SetInt(PP::Ads_Frequency_Key, 4);
  Install(Url(ServicesServer::kConfigPath), "");
  rt->CreateGameObject("RC").AddComponent<game::RC_Values_Accessor>();
  ASSERT_TRUE(StepUntil([&] { return LineHas("FetchComplete was unsuccessful"); }));
  EXPECT_TRUE(LineHas("HTTP 500"));
  EXPECT_EQ(PP::Ads_Frequency(), 4);
}

TEST_F(NetworkServicesTest, LevelEventsOfBothServicesArriveOnceConsentAllows) {
  Serve("{}");
  // Set before the providers are installed, so no event finds consent open even briefly.
  consent.SetStatus(ConsentStatus::Required);
  Install("", Url(""));
  rt->CreateGameObject("Analytics").AddComponent<game::AnalyticsConnection>();
  rt->CreateGameObject("Design").AddComponent<game::AnalyticsMediator>();
  rt->Step(1.0f / 60.0f);
  ASSERT_NE(game::AnalyticsConnection::instance, nullptr);
  ASSERT_NE(game::AnalyticsMediator::instance, nullptr);
  game::AnalyticsConnection::instance->LevelStarted(1);
  // The test logs two events; the third row counted below is the login event, which it never logs
  // itself.
  game::AnalyticsMediator::instance->LogDesign_Event("LevelStart1", 1.0f);

  // Stored on the device at once, sent nowhere while consent is still required.
  auto count = [this](const char* sql) { return RawDb(dir / "analytics.db").Text(sql); };
  ASSERT_TRUE(StepUntil([&] { return count("SELECT count(*) FROM events") == "3"; }));
  EXPECT_EQ(count("SELECT count(*) FROM events WHERE sent = 0"), "3");
  EXPECT_TRUE(server->Received().empty());

  // No frame is stepped until the rows are in, so the sending has to start without help from the
  // game loop.
  consent.SetStatus(ConsentStatus::Obtained);
  ASSERT_TRUE(WaitForRows(3));
  const auto rows = server->Received();
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::string> seen;
  for (const auto& r : rows) seen.push_back(r.event.service + " " + r.event.name + " " + r.event.parameters);
  // The two services may arrive in either order. Sorting fixes it, with capitals before small
  // letters, so KVX_LevelStart_V1 comes before login.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"design LevelStart1 {\"value\":1.0}",
                                            "events KVX_LevelStart_V1 {\"QZ_Current_Level\":\"1\"}",
                                            "events login {}"}));
  // The receiver can have the rows before the device has marked them as sent, so this waits
  // instead of looking once.
  ASSERT_TRUE(StepUntil([&] { return count("SELECT count(*) FROM events WHERE sent = 1") == "3"; }));
}

}  // namespace
}  // namespace sr
