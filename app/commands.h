// The subcommands of the squadrun executable, each a function of its parsed options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sr::app {

// The frame step of the commands that play headless or render a fixed number of frames.
constexpr float kFrameStep = 1.0f / 60.0f;

struct GlobalOptions {
  std::string dataDir;
  std::string assetDir;  // --assets; empty: the shipped assets found from the executable (FindAssetDir)
  std::string levelDir;  // level files (and their order.json) played instead of the shipped ones
  std::uint64_t seed = 1;
  std::string window = "540x960";  // WxH of the window (drawable pixels on a 1:1 screen)
  bool fullscreen = false;
  // The networked services: the file, and addresses that override its own.
  std::string servicesFile;  // --services; empty: config/services.json of the asset folder
  std::string remoteConfigUrl;
  std::string otlpEndpoint;
  // Ads and consent: "default" (on in the window, off for the bot and screenshots), "on" or "off".
  std::string ads = "default";
  std::string adProvider;           // "builtin" or "none"; empty: as the services file says
  float adLoadSeconds = -1.0f;      // < 0: as the services file says
  float adFailRate = -1.0f;
  std::vector<std::string> adFail;  // formats whose every load fails
  std::string consentRegion;        // "eea" or "other"; empty: as the services file says
};

struct ScreenshotOptions {
  std::string out;
  int frames = 30;             // frames drawn at the moment
  std::string scene = "home";  // home, shop, settings, run (mid-run, bullets flying), skin, pass, coins
  std::string level;           // a level file played as every level ("" the shipped order)
  float runSeconds = 3.5f;     // how far into the run the "run" picture is taken
};

// Opens the window and runs the game (splash, then the game scene) until it is closed.
int RunWindow(const GlobalOptions& global);
// Plays the game at fixed 1/60 s steps up to the asked-for moment and writes the picture as a PNG.
int RunScreenshot(const GlobalOptions& global, const ScreenshotOptions& options);

struct LevelMapOptions {
  int level = 1;     // the level number as the player sees it (1 is the first level)
  std::string file;  // a level file drawn instead of the shipped level (as that level number)
  std::string out;
  int scale = 16;    // pixels per world unit
};

// Draws one level from above (orthographic, in strips side by side) and writes it as a PNG.
int RunLevelMap(const GlobalOptions& global, const LevelMapOptions& options);

inline constexpr int kMaxAutoplayLevels = 1000000;

struct AutoplayOptions {
  int levels = 3;
  bool headless = false;  // without --headless the bot plays in a window, at the screen's pace
  float maxLevelSeconds = 240.0f;  // game seconds before a run counts as never ending
  bool verbose = false;
  std::string reportFile;  // one CSV row per attempt, when set
};

int RunAutoplay(const GlobalOptions& global, const AutoplayOptions& options);

struct CheckContentOptions {};

int RunCheckContent(const GlobalOptions& global, const CheckContentOptions& options);

struct ServicesServerOptions {
  int port = 0;
  std::string config;                       // the remote values served at /config
  std::string database = "services-server.db";  // where received analytics records go
};

// Serves remote values and takes analytics records on 127.0.0.1 until interrupted.
int RunServicesServer(const GlobalOptions& global, const ServicesServerOptions& options);

}  // namespace sr::app
