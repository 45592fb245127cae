// The tester's server: it listens on loopback only, serves the values file, stores each record once
// however often it comes, and answers what it cannot take with the OTLP error codes.
#include "platform/services/services_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "platform/services/otlp_logs.h"
#include "platform/services/services_config.h"
#include "platform/store_test_support.h"

namespace sr {
namespace {

using test::TempDir;
using test::WriteBytes;

std::unique_ptr<ServicesServer> Start(const TempDir& dir, std::filesystem::path config = {}) {
  std::string error;
  auto server = ServicesServer::Start({0, std::move(config), dir / "server.db", [](const std::string&) {}, {}}, error);
  EXPECT_NE(server, nullptr) << error;
  return server;
}

std::vector<StoredAnalyticsEvent> Events(int first, int last) {
  std::vector<StoredAnalyticsEvent> events;
  for (int id = first; id <= last; ++id)
    events.push_back({id, {1766500000000 + id, "s1", "events", "KVX_LevelCleared_V1",
                           "{\"QZ_Current_Level\":\"" + std::to_string(id) + "\"}"}});
  return events;
}

// The local address of the listening socket on `port`, from the kernel's own table (hex, as there).
std::string ListeningAddress(int port) {
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, "%04X", port);
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == wanted) return local.substr(0, 8);
  }
  return "";
}

TEST(ServicesServer, ListensOnLoopbackOnly) {
  TempDir dir;
  auto server = Start(dir);
  ASSERT_GT(server->port(), 0);
  EXPECT_EQ(ListeningAddress(server->port()), "0100007F");  // 127.0.0.1
}

TEST(ServicesServer, ServesTheValuesFileAsItIsNow) {
  TempDir dir;
  WriteBytes(dir / "values.json", R"({"Ads_Frequency": 3})");
  auto server = Start(dir, dir / "values.json");
  httplib::Client client("127.0.0.1", server->port());
  auto first = client.Get(ServicesServer::kConfigPath);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(nlohmann::json::parse(first->body)["Ads_Frequency"], 3);
  WriteBytes(dir / "values.json", R"({"Ads_Frequency": 4})");
  auto second = client.Get(ServicesServer::kConfigPath);
  ASSERT_TRUE(second);
  EXPECT_EQ(nlohmann::json::parse(second->body)["Ads_Frequency"], 4);
  WriteBytes(dir / "values.json", std::string(ServicesConfig::kMaxFileBytes + 1, ' '));
  auto tooLarge = client.Get(ServicesServer::kConfigPath);
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->status, 500);

  auto none = Start(dir);
  httplib::Client other("127.0.0.1", none->port());
  auto missing = other.Get(ServicesServer::kConfigPath);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST(ServicesServer, StoresEachRecordOnceHoweverOftenItComes) {
  TempDir dir;
  auto server = Start(dir);
  httplib::Client client("127.0.0.1", server->port());
  for (auto [first, last] : {std::pair{1, 3}, std::pair{2, 5}, std::pair{1, 5}}) {
    auto res = client.Post(OtlpLogs::kPath, OtlpLogs::Encode(Events(first, last), "abc"), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "{}");
  }
  const auto rows = server->Received();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(server->repeats(), 2 + 5);
  EXPECT_EQ(rows[0].uid, "abc-1");
  EXPECT_EQ(rows[4].event.parameters, R"({"QZ_Current_Level":"5"})");
  EXPECT_EQ(rows[4].event.timeUnixMs, 1766500000005);
}

TEST(ServicesServer, KeepsWhatItReceivedAcrossARestart) {
  TempDir dir;
  {
    auto server = Start(dir);
    httplib::Client client("127.0.0.1", server->port());
    ASSERT_TRUE(client.Post(OtlpLogs::kPath, OtlpLogs::Encode(Events(1, 2), "abc"), "application/json"));
  }
  auto again = Start(dir);
  EXPECT_EQ(again->Received().size(), 2u);
}

TEST(ServicesServer, AnswersWhatItCannotTakeWithTheOtlpCodes) {
  TempDir dir;
  auto server = Start(dir);
  httplib::Client client("127.0.0.1", server->port());
  auto notJson = client.Post(OtlpLogs::kPath, "{\"resourceLogs\": [", "application/json");
  ASSERT_TRUE(notJson);
  EXPECT_EQ(notJson->status, 400);
  auto protobuf = client.Post(OtlpLogs::kPath, "\x0a\x00", "application/x-protobuf");
  ASSERT_TRUE(protobuf);
  EXPECT_EQ(protobuf->status, 415);
  auto tooLarge =
      client.Post(OtlpLogs::kPath, std::string(ServicesServer::kMaxBodyBytes + 1, ' '), "application/json");
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->status, 413);

  // One unreadable record among good ones: the good ones are kept, the answer says how many went.
  auto body = nlohmann::json::parse(OtlpLogs::Encode(Events(1, 2), "abc"));
  body["resourceLogs"][0]["scopeLogs"][0]["logRecords"].push_back({{"timeUnixNano", "soon"}});
  auto partial = client.Post(OtlpLogs::kPath, body.dump(), "application/json");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->status, 200);
  const auto answer = nlohmann::json::parse(partial->body);
  EXPECT_EQ(answer["partialSuccess"]["rejectedLogRecords"], "1");
  EXPECT_EQ(server->Received().size(), 2u);
}

}  // namespace
}  // namespace sr
