// The screenshot command as a whole process: it ends without tearing the renderer and the driver
// down, but only once the picture is written and its session has finished: the progress it made
// is stored and every analytics event it logged has reached the receiver and is marked sent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "content/game_process.h"
#include "platform/services/services_server.h"
#include "platform/store_test_support.h"

namespace sr {
namespace {

using test::RawDb;
using test::TempDir;

TEST(ScreenshotProcess, EndsOnlyOnceThePictureAndTheSessionsWritesAreDone) {
  TempDir dir;
  std::string error;
  auto server = ServicesServer::Start({0, {}, dir / "received.db", [](const std::string&) {}, {}}, error);
  ASSERT_NE(server, nullptr) << error;
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(server->port());
  const std::filesystem::path picture = dir / "pass.png";
  // The pass screen: the first level is won, stored and reported just before the picture.
  const pid_t game = test::StartGame({"--data-dir", (dir / "game").string(), "--otlp-endpoint", endpoint, "--ads",
                                      "on", "--consent-region", "other", "screenshot", "--scene", "pass", "--frames",
                                      "1", "--out", picture.string()},
                                     dir / "game.log");
  ASSERT_GT(game, 0);
  ASSERT_EQ(test::WaitForGame(game, std::chrono::seconds(240)), 0) << test::ReadBytes(dir / "game.log");

  const std::string png = test::ReadBytes(picture);
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << "the picture is complete";

  RawDb progress(dir / "game" / "progress.db");
  ASSERT_TRUE(progress.ok());
  EXPECT_EQ(progress.Text("SELECT value FROM kv WHERE key = 'CurrentLevel'"), "1");

  RawDb analytics(dir / "game" / "analytics.db");
  ASSERT_TRUE(analytics.ok());
  const int logged = std::stoi(analytics.Text("SELECT count(*) FROM events"));
  EXPECT_GE(logged, 2) << "at least the level's start and its pass";
  EXPECT_EQ(analytics.Text("SELECT count(*) FROM events WHERE sent != 1"), "0");
  EXPECT_EQ(server->Received().size(), static_cast<std::size_t>(logged));
}

}  // namespace
}  // namespace sr
