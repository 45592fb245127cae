// squadrun's command line. Global options come before the subcommand:
//   squadrun [--data-dir DIR] [--seed N] [--level-dir DIR] [--window WxH] [--fullscreen] [subcommand ...]
// Without a subcommand the game opens in a window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"squadrun: a one-finger runner-shooter"};
  // Zero is allowed because the bare command opens the game; the upper limit means the dispatch at
  // the end finds at most one subcommand set.
  app.require_subcommand(0, 1);
  // A subcommand does not hand options it lacks back to the main parser: `squadrun --seed 7
  // autoplay` works, while `squadrun autoplay --seed 7` ends in a parse error.
  app.fallthrough(false);

  // The parser keeps references to these fields and writes them during the parse, so the option
  // structs have to outlive it. A field whose option is absent keeps its initial value.
  sr::app::GlobalOptions global;
  app.add_option("--data-dir", global.dataDir, "Where progress is saved (default: the user's data directory)");
  app.add_option("--seed", global.seed, "Seed for the run's randomness");
  app.add_option("--level-dir", global.levelDir, "Play the level files of this folder (with its order.json) instead of the shipped ones");
  // The text is not checked here: autoplay, for one, parses it when it opens its window and falls
  // back to the default size if that fails.
  app.add_option("--window", global.window, "Window size in pixels, WxH (default 540x960, portrait)");
  app.add_flag("--fullscreen", global.fullscreen, "Fill the screen");
  app.add_option("--services", global.servicesFile, "The services configuration file (default: assets/config/services.json)");
  app.add_option("--remote-config-url", global.remoteConfigUrl, "Fetch the remote values from this address");
  app.add_option("--otlp-endpoint", global.otlpEndpoint,
                 "Send analytics to this OTLP/HTTP receiver (records go to <address>/v1/logs)");
  // The value "default" is settled by how the session is opened: a throwaway session, as the bot
  // uses, has ads off, any other has them on.
  app.add_option("--ads", global.ads, "Ads and the consent dialog: on, off or default (on in the window only)")
      ->check(CLI::IsMember({"default", "on", "off"}));
  app.add_option("--ad-provider", global.adProvider, "builtin or none")->check(CLI::IsMember({"builtin", "none"}));
  // The check covers typed values only, so the default of -1 survives outside the range and still
  // means that the services file decides.
  app.add_option("--ad-load-seconds", global.adLoadSeconds, "How long every ad load takes, real seconds")
      ->check(CLI::Range(0.0f, 30.0f));
  app.add_option("--ad-fail-rate", global.adFailRate, "Share of ad loads that fail, 0 to 1")->check(CLI::Range(0.0f, 1.0f));
  app.add_option("--ad-fail", global.adFail, "Formats whose every load fails: banner, interstitial, rewarded, app_open")
      ->check(CLI::IsMember({"banner", "interstitial", "rewarded", "app_open"}));
  app.add_option("--consent-region", global.consentRegion, "eea (consent required) or other")
      ->check(CLI::IsMember({"eea", "other"}));

  sr::app::ScreenshotOptions shot;
  auto* shotCmd = app.add_subcommand("screenshot", "Render the game offscreen and write the picture as a PNG");
  shotCmd->add_option("--out", shot.out, "PNG file to write")->required();
  shotCmd->add_option("--scene", shot.scene, "What to show: home, shop (home with cash to spend and power at its cap), "
                     "settings (the settings panel), run (mid-run), skin (the new-skin offer), pass (the pass "
                     "screen), coins (the reward coins in flight); consent, privacy (the consent form from the settings), banner, interstitial, rewarded "
                     "(mid-countdown), appopen (behind its cover)")
      ->check(CLI::IsMember({"home", "shop", "settings", "run", "skin", "pass", "coins", "consent", "privacy", "banner",
                             "interstitial", "rewarded", "appopen"}));
  shotCmd->add_option("--frames", shot.frames, "Frames drawn at that moment before the picture (default 30)");
  shotCmd->add_option("--level", shot.level, "A level file to play instead of the shipped levels");
  shotCmd->add_option("--at", shot.runSeconds, "With --scene run: game seconds into the run (default 3.5)")
      ->check(CLI::Range(0.0f, 600.0f));

  sr::app::LevelMapOptions map;
  auto* mapCmd = app.add_subcommand("level-map", "Draw one level from above as a PNG, with its health and gate values");
  mapCmd->add_option("--level", map.level,
                     "The level number as the player sees it: 1 is the first level (template 0 of order.json); "
                     "past the last template the game's repeating rule picks the template, and tower and wall "
                     "health follow the number (default 1)")
      ->check(CLI::Range(1, 100000));
  // Replaces the level but not its number: with --level 5 the file is drawn with 4 as the stored
  // level number.
  mapCmd->add_option("--file", map.file, "Draw this level file instead of the shipped level (played as --level)");
  mapCmd->add_option("--out", map.out, "PNG file to write")->required();
  // Sets the size of the picture as well as its detail: a strip shows at most 64 units plus 4 of
  // overlap at each end, and those 72 units take 1152 pixels at 16 and 3456 at 48.
  mapCmd->add_option("--scale", map.scale, "Pixels per world unit (default 16)")->check(CLI::Range(4, 48));

  sr::app::AutoplayOptions autoplay;
  auto* autoplayCmd = app.add_subcommand("autoplay", "Let the bot play levels through the real input path");
  autoplayCmd->add_option("--levels", autoplay.levels, "How many levels to play")->check(CLI::PositiveNumber);
  autoplayCmd->add_flag("--headless", autoplay.headless, "Run without a window, as fast as the machine allows");
  // A run that passes this limit makes the bot give up and the command exit with 1. The value also
  // enters the cap on the total number of frames.
  autoplayCmd->add_option("--max-level-seconds", autoplay.maxLevelSeconds, "Game seconds before a run counts as stuck");
  autoplayCmd->add_flag("--verbose", autoplay.verbose, "Show the game's log lines");
  autoplayCmd->add_option("--report", autoplay.reportFile,
                          "Write one CSV row per attempt: level, template, outcome, game seconds, cash earned, kills, "
                          "gates taken, squad size, shots fired, lowest health");

  sr::app::CheckContentOptions check;
  auto* checkCmd = app.add_subcommand("check-content", "Check every level file and table; one line per problem");
  checkCmd->add_option("--assets", check.assetDir, "The asset folder to check (default: the shipped assets)");

  sr::app::ServicesServerOptions server;
  auto* serverCmd = app.add_subcommand(
      "services-server", "Serve remote values and take analytics records on 127.0.0.1, for testing the services");
  // Required although 0 has a meaning, so a free port has to be asked for with an explicit --port
  // 0.
  serverCmd->add_option("--port", server.port, "The port to listen on (0: any free port, printed)")
      ->required()
      ->check(CLI::Range(0, 65535));
  serverCmd->add_option("--config", server.config, "JSON file of remote values, served at /config");
  serverCmd->add_option("--db", server.database, "SQLite file the received records go to (default services-server.db)");

  // The macro returns from main on a parse error or after printing the help, so no session or
  // window is opened with half-read options.
  CLI11_PARSE(app, argc, argv);

  // A subcommand converts to true when it was given on the command line. Since at most one can be,
  // the order of these tests does not matter, and the last line is reached when none was.
  if (*serverCmd) return sr::app::RunServicesServer(global, server);
  if (*mapCmd) return sr::app::RunLevelMap(global, map);
  if (*checkCmd) return sr::app::RunCheckContent(global, check);
  if (*autoplayCmd) return sr::app::RunAutoplay(global, autoplay);
  if (*shotCmd) return sr::app::RunScreenshot(global, shot);
  return sr::app::RunWindow(global);
}
