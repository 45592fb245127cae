// The remote configuration fetch against real loopback servers: values arrive, an HTTP error, a
// server that does not answer in time, a body that is not JSON, values that are not whole numbers,
// and no address at all. Each failure is a Failure with exactly one error line.
#include "platform/services/remote_config_client.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/services/http_transport.h"
#include "platform/services/services_server.h"
#include "platform/store_test_support.h"
#include "services_test_support.h"

namespace sr {
namespace {

using test::BareServer;
using test::Gate;
using test::Lines;
using test::TempDir;
using test::WriteBytes;

// Runs one fetch from `url` and waits for its result (bounded).
RemoteConfigClient::Result FetchFrom(const std::string& url, Lines& lines, int timeoutMs = 2000) {
  RemoteConfigClient client({RemoteConfigSettings{url, timeoutMs}, lines.Sink()});
  std::promise<RemoteConfigClient::Result> promise;
  auto future = promise.get_future();
  client.Fetch([&promise](RemoteConfigClient::Result r) { promise.set_value(std::move(r)); });
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the fetch never completed";
    return {};
  }
  return future.get();
}

std::unique_ptr<ServicesServer> ServeFile(const TempDir& dir, const std::string& content) {
  WriteBytes(dir / "remote.json", content);
  std::string error;
  auto server = ServicesServer::Start({0, dir / "remote.json", dir / "server.db", [](const std::string&) {}, {}}, error);
  EXPECT_NE(server, nullptr) << error;
  return server;
}

std::string ConfigUrl(int port) { return "http://127.0.0.1:" + std::to_string(port) + ServicesServer::kConfigPath; }

TEST(RemoteConfigClient, FetchesTheServedValuesAsWholeNumbers) {
  TempDir dir;
  // 2^32 + 2 travels whole: the game keeps its low 32 bits, which needs the full value here.
  auto server = ServeFile(dir, R"({"Ads_Frequency": 3, "MaxUpgradePrice": "1500", "PlayerFailedAttempts": 4294967298})");
  Lines lines;
  const auto result = FetchFrom(ConfigUrl(server->port()), lines);
  ASSERT_EQ(result.status, RemoteConfigClient::Status::Success);
  EXPECT_EQ(result.values.at("Ads_Frequency"), 3);
  EXPECT_EQ(result.values.at("MaxUpgradePrice"), 1500);
  EXPECT_EQ(result.values.at("PlayerFailedAttempts"), 4294967298LL);
  EXPECT_GT(result.fetchTimeUnixMs, 0);
  EXPECT_TRUE(lines.Errors().empty());
}

TEST(RemoteConfigClient, AnHttpErrorIsAFailureWithOneLine) {
  TempDir dir;
  // Our server answers 500 when the file it serves is not one JSON object.
  auto server = ServeFile(dir, "[1, 2]");
  Lines lines;
  const auto result = FetchFrom(ConfigUrl(server->port()), lines);
  EXPECT_EQ(result.status, RemoteConfigClient::Status::Failure);
  EXPECT_TRUE(result.values.empty());
  ASSERT_EQ(lines.Errors().size(), 1u);
  EXPECT_NE(lines.Errors()[0].find("HTTP 500"), std::string::npos) << lines.Errors()[0];
}

TEST(RemoteConfigClient, AServerThatDoesNotAnswerInTimeIsAFailure) {
  Gate release;
  BareServer server("/config", [&release](const httplib::Request&, httplib::Response& res) {
    release.Wait();  // holds the answer past the client's read timeout
    res.set_content("{}", "application/json");
  });
  Lines lines;
  const auto started = std::chrono::steady_clock::now();
  const auto result = FetchFrom(server.Url("/config"), lines, /*timeoutMs=*/150);
  const auto took = std::chrono::steady_clock::now() - started;
  release.Open();
  EXPECT_EQ(result.status, RemoteConfigClient::Status::Failure);
  EXPECT_LT(took, std::chrono::seconds(2));  // bounded by the timeout, not by the server
  ASSERT_EQ(lines.Errors().size(), 1u);
  EXPECT_NE(lines.Errors()[0].find("failed"), std::string::npos) << lines.Errors()[0];
}

TEST(RemoteConfigClient, BodiesThatAreNotAnObjectOfNumbersAreFailuresWithOneLine) {
  const std::string huge = "{\"k\": \"" + std::string(RemoteConfigClient::kMaxBodyBytes, 'x') + "\"}";
  const std::vector<std::string> bodies = {"{\"Ads_Frequency\": 3", "not json", "[3]", "\"3\"", "", huge};
  for (const auto& body : bodies) {
    BareServer server("/config", [&body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json");
    });
    Lines lines;
    const auto result = FetchFrom(server.Url("/config"), lines);
    EXPECT_EQ(result.status, RemoteConfigClient::Status::Failure) << body.substr(0, 40);
    EXPECT_EQ(lines.Errors().size(), 1u) << body.substr(0, 40);
  }
}

TEST(RemoteConfigClient, ValuesThatAreNotWholeNumbersAreLeftOutWithOneLine) {
  Lines lines;
  const auto result = RemoteConfigClient::Parse(
      R"({"Ads_Frequency": 2.5, "MaxUpgradePrice": -40, "PlayerFailedAttempts": "five", "A": true,
          "B": 18446744073709551615, "C": {"x": 1}, "D": "-9223372036854775808"})",
      "test", lines.Sink());
  ASSERT_EQ(result.status, RemoteConfigClient::Status::Success);
  EXPECT_EQ(result.values.size(), 2u);
  EXPECT_EQ(result.values.at("MaxUpgradePrice"), -40);
  EXPECT_EQ(result.values.at("D"), INT64_MIN);
  ASSERT_EQ(lines.Errors().size(), 1u);
  for (const char* key : {"Ads_Frequency", "PlayerFailedAttempts", "\"A\"", "\"B\""})
    EXPECT_NE(lines.Errors()[0].find(key), std::string::npos) << key << " in " << lines.Errors()[0];
}

TEST(RemoteConfigClient, NoAddressFailsWithoutAWord) {
  Lines lines;
  const auto result = FetchFrom("", lines);
  EXPECT_EQ(result.status, RemoteConfigClient::Status::Failure);
  EXPECT_TRUE(lines.Errors().empty());
  EXPECT_TRUE(lines.Infos().empty());
}

TEST(RemoteConfigClient, ADeadAddressFailsFast) {
  // Bind a port, then free it: nothing listens there any more.
  int port = 0;
  {
    BareServer gone("/config", [](const httplib::Request&, httplib::Response&) {});
    port = gone.port();
  }
  Lines lines;
  const auto result = FetchFrom(ConfigUrl(port), lines);
  EXPECT_EQ(result.status, RemoteConfigClient::Status::Failure);
  EXPECT_EQ(lines.Errors().size(), 1u);
}

TEST(RemoteConfigClient, AnHttpsAddressIsFetchedOverTls) {
  // A plain HTTP server cannot answer a TLS handshake: the failure names the secure connection,
  // which only a client built with TLS attempts.
  BareServer plain("/config", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"Ads_Frequency": 3})", "application/json");
  });
  Lines lines;
  const auto result = FetchFrom("https://127.0.0.1:" + std::to_string(plain.port()) + "/config", lines);
  EXPECT_EQ(result.status, RemoteConfigClient::Status::Failure);
  ASSERT_EQ(lines.Errors().size(), 1u);
  EXPECT_NE(lines.Errors()[0].find("SSL"), std::string::npos) << lines.Errors()[0];
}

TEST(RemoteConfigClient, WithoutTheHttpModuleEveryFetchFailsAndTheFirstSaysWhy) {
  TempDir dir;
  auto server = ServeFile(dir, R"({"Ads_Frequency": 3})");
  Lines lines;
  RemoteConfigClient::Options options{RemoteConfigSettings{ConfigUrl(server->port()), 2000}, lines.Sink()};
  options.transport = [](std::string& why) -> const HttpTransport* {
    why = "cannot load /nowhere/libsquadrun-http.so";
    return nullptr;
  };
  RemoteConfigClient client(std::move(options));
  for (int i = 0; i < 2; ++i) {
    std::promise<RemoteConfigClient::Result> promise;
    auto future = promise.get_future();
    client.Fetch([&promise](RemoteConfigClient::Result r) { promise.set_value(std::move(r)); });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(future.get().status, RemoteConfigClient::Status::Failure);
  }
  ASSERT_EQ(lines.Errors().size(), 1u);
  EXPECT_NE(lines.Errors()[0].find("/nowhere/libsquadrun-http.so"), std::string::npos) << lines.Errors()[0];
  EXPECT_NE(lines.Errors()[0].find(" is off"), std::string::npos) << lines.Errors()[0];
}

}  // namespace
}  // namespace sr
