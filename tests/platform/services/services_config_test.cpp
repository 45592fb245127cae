// services.json: the shipped file reads cleanly; each bad entry costs one line and keeps its default.
#include "platform/services/services_config.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "platform/services/http_address.h"
#include "platform/store_test_support.h"

namespace sr {
namespace {

using Json = nlohmann::json;

TEST(ServicesConfig, TheShippedFileReadsCleanlyAndSendsNothingAnywhere) {
  LogCapture log;
  const auto config = ServicesConfig::Load(std::filesystem::path(SQUADRUN_ASSET_DIR) / "config" / "services.json");
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_TRUE(config.remoteConfig.url.empty());
  EXPECT_TRUE(config.analytics.otlpEndpoint.empty());
}

TEST(ServicesConfig, ReadsEveryKnownSetting) {
  std::vector<std::string> problems;
  const auto config = ServicesConfig::FromJson(
      Json::parse(R"({"remote_config": {"url": "http://127.0.0.1:9000/config", "timeout_ms": 500},
                      "analytics": {"otlp_endpoint": "http://127.0.0.1:4318", "timeout_ms": 700, "batch_size": 20,
                                    "retry_min_ms": 200, "retry_max_ms": 9000, "max_unsent": 500},
                      "ads": {"anything": "the ad provider reads"}})"),
      problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(config.remoteConfig.url, "http://127.0.0.1:9000/config");
  EXPECT_EQ(config.remoteConfig.timeoutMs, 500);
  EXPECT_EQ(config.analytics.otlpEndpoint, "http://127.0.0.1:4318");
  EXPECT_EQ(config.analytics.timeoutMs, 700);
  EXPECT_EQ(config.analytics.batchSize, 20);
  EXPECT_EQ(config.analytics.retryMinMs, 200);
  EXPECT_EQ(config.analytics.retryMaxMs, 9000);
  EXPECT_EQ(config.analytics.maxUnsent, 500);
  EXPECT_EQ(config.ads["anything"], "the ad provider reads");
}

TEST(ServicesConfig, EachBadEntryIsOneProblemAndKeepsItsDefault) {
  const ServicesConfig defaults;
  struct Case {
    const char* json;
    const char* named;
  };
  const Case cases[] = {
      {R"({"remote_config": {"url": "ftp://example.org/x"}})", "remote_config.url"},
      {R"({"remote_config": {"url": "http://user:secret@example.org/x"}})", "remote_config.url"},
      {R"({"remote_config": {"url": 5}})", "remote_config.url"},
      {R"({"remote_config": {"timeout_ms": 0}})", "remote_config.timeout_ms"},
      {R"({"remote_config": {"timeout_ms": 1.5}})", "remote_config.timeout_ms"},
      {R"({"analytics": {"batch_size": 100000}})", "analytics.batch_size"},
      {R"({"analytics": {"batch_size": "10"}})", "analytics.batch_size"},
      {R"({"analytics": {"otlp_endpoint": "http://127.0.0.1:99999"}})", "analytics.otlp_endpoint"},
      {R"({"analytics": {"otlp_endpont": "http://127.0.0.1:4318"}})", "analytics.otlp_endpont"},
      {R"({"analytic": {}})", "analytic"},
      {R"({"analytics": []})", "analytics"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> problems;
    const auto config = ServicesConfig::FromJson(Json::parse(c.json), problems);
    ASSERT_EQ(problems.size(), 1u) << c.json;
    EXPECT_NE(problems[0].find(c.named), std::string::npos) << problems[0];
    EXPECT_EQ(problems[0].find("secret"), std::string::npos) << "a password never reaches a line";
    EXPECT_EQ(config.remoteConfig.url, defaults.remoteConfig.url) << c.json;
    EXPECT_EQ(config.remoteConfig.timeoutMs, defaults.remoteConfig.timeoutMs) << c.json;
    EXPECT_EQ(config.analytics.otlpEndpoint, defaults.analytics.otlpEndpoint) << c.json;
    EXPECT_EQ(config.analytics.batchSize, defaults.analytics.batchSize) << c.json;
  }
}

TEST(ServicesConfig, AnUnreadableFileIsOneLineAndTheDefaults) {
  test::TempDir dir;
  LogCapture log;
  EXPECT_TRUE(ServicesConfig::Load(dir / "absent.json").analytics.otlpEndpoint.empty());
  EXPECT_EQ(log.ErrorCount(), 0) << "no file is the plain default";
  test::WriteBytes(dir / "bad.json", R"({"analytics": {"otlp_endpoint": "http://127.0.0.1:4318")");
  EXPECT_TRUE(ServicesConfig::Load(dir / "bad.json").analytics.otlpEndpoint.empty());
  EXPECT_EQ(log.ErrorCount(), 1);
}

TEST(HttpAddress, AcceptsPlainAddressesOnly) {
  struct Case {
    const char* text;
    bool ok;
    const char* origin;
    const char* path;
  };
  const Case cases[] = {
      {"http://127.0.0.1:4318", true, "http://127.0.0.1:4318", "/"},
      {"http://localhost/config?k=v", true, "http://localhost:80", "/config?k=v"},
      {"https://collector.example.org/otlp/", true, "https://collector.example.org:443", "/otlp/"},
      {"http://[::1]:8080/x", true, "http://[::1]:8080", "/x"},
      {"http://127.0.0.1:0", false, "", ""},
      {"http://127.0.0.1:", false, "", ""},
      {"http://a:b@host/", false, "", ""},
      {"http:///path", false, "", ""},
      {"http://host/pa th", false, "", ""},
      {"http://host/#frag", false, "", ""},
      {"file:///etc/passwd", false, "", ""},
      {"127.0.0.1:4318", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto address = HttpAddress::Parse(c.text, &error);
    ASSERT_EQ(address.has_value(), c.ok) << c.text << ": " << error;
    if (!address) continue;
    EXPECT_EQ(address->Origin(), c.origin);
    EXPECT_EQ(address->path, c.path);
  }
  EXPECT_EQ(HttpAddress::Parse("http://h:1/base/?token=x", nullptr)->WithPathSuffix("/v1/logs").path, "/base/v1/logs");
  EXPECT_EQ(HttpAddress::Parse("http://h:1/c?token=x", nullptr)->Shown(), "http://h:1/c");
  EXPECT_FALSE(HttpAddress::Parse(std::string(HttpAddress::kMaxLength + 1, 'h'), nullptr));
}

}  // namespace
}  // namespace sr
