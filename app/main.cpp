// squadrun's command line. Global options come before the subcommand:
//   squadrun [--data-dir DIR] [--seed N] [--window WxH] [--fullscreen] [subcommand ...]
// Without a subcommand the demo opens in a window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"squadrun: a one-finger runner-shooter"};
  app.require_subcommand(0, 1);
  app.fallthrough(false);

  sr::app::GlobalOptions global;
  app.add_option("--data-dir", global.dataDir, "Where progress is saved (default: the user's data directory)");
  app.add_option("--seed", global.seed, "Seed for the run's randomness");
  app.add_option("--window", global.window, "Window size in pixels, WxH (default 540x960, portrait)");
  app.add_flag("--fullscreen", global.fullscreen, "Fill the screen");
  app.add_option("--services", global.services, "Ads, consent, analytics and remote values: on, off or default (on in the window only)")
      ->check(CLI::IsMember({"default", "on", "off"}));
  app.add_option("--services-config", global.servicesConfig, "The services file (default: assets/config/services.json)");
  app.add_option("--ad-provider", global.adProvider, "builtin or none")->check(CLI::IsMember({"builtin", "none"}));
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
  shotCmd->add_option("--scene", shot.scene, "What to show: home, run (mid-run), skin (the new-skin offer), pass (the pass screen), demo; "
                      "consent, banner, interstitial, rewarded (mid-countdown), appopen (behind its cover)")
      ->check(CLI::IsMember({"home", "run", "skin", "pass", "demo", "consent", "banner", "interstitial", "rewarded", "appopen"}));
  shotCmd->add_option("--frames", shot.frames, "Frames drawn at that moment before the picture (default 30)");

  sr::app::AutoplayOptions autoplay;
  auto* autoplayCmd = app.add_subcommand("autoplay", "Let the bot play levels through the real input path");
  autoplayCmd->add_option("--levels", autoplay.levels, "How many levels to play")->check(CLI::PositiveNumber);
  autoplayCmd->add_flag("--headless", autoplay.headless, "Run without a window, as fast as the machine allows");
  autoplayCmd->add_option("--max-level-seconds", autoplay.maxLevelSeconds, "Game seconds before a run counts as stuck");
  autoplayCmd->add_flag("--verbose", autoplay.verbose, "Show the game's log lines");

  sr::app::CheckContentOptions check;
  auto* checkCmd = app.add_subcommand("check-content", "Check every level file and table; one line per problem");
  checkCmd->add_option("--assets", check.assetDir, "The asset folder to check (default: the shipped assets)");

  CLI11_PARSE(app, argc, argv);

  if (*checkCmd) return sr::app::RunCheckContent(global, check);
  if (*autoplayCmd) return sr::app::RunAutoplay(global, autoplay);
  if (*shotCmd) return sr::app::RunScreenshot(global, shot);
  return sr::app::RunWindow(global);
}
