// `squadrun autoplay`: the bot plays until it has passed N levels (retrying after fails) through the
// real input path, one line per attempt (and with --report one CSV row per attempt). Exit status: 0
// when every attempt ended and nothing logged an error; 1 otherwise.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/commands.h"
#include "app/game_session.h"
#include "content/autoplay_bot.h"
#include "engine/core/log.h"
#include "game/core/pp.h"
#include "platform/render/renderer.h"
#include "platform/sdl_event_pump.h"
#include "platform/sdl_window.h"

namespace sr::app {

namespace {
// Game seconds the bot may spend on screens between two runs (the pass screen, the reward, the shop).
constexpr double kScreenSeconds = 120.0;

// Error lines the services write for what an ad network or a server may answer in any run (no fill,
// not ready, no server). They are printed but do not fail the run; every other error line does.
bool IsServiceOutcome(const std::string& line) {
  static constexpr const char* kPrefixes[] = {
      "Banner view failed to load an ad with error : ", "Interstitial ad failed to load an ad with error : ",
      "Rewarded ad failed to load an ad with error : ",  "App open ad failed to load an ad with error : ",
      "Interstitial ad is not ready yet.",               "Rewarded ad is not ready yet.",
      "App open ad is not ready yet.",                   "Done_Initialization",
      "FetchComplete was unsuccessful",                  "Remote configuration from ",
      "Analytics upload to ",                            "Analytics: more than ",
  };
  for (const char* p : kPrefixes)
    if (line.rfind(p, 0) == 0) return true;
  return false;
}

}  // namespace

int RunAutoplay(const GlobalOptions& global, const AutoplayOptions& options) {
  LogCapture errors;
  Log::SetConsoleEnabled(options.verbose);
  int status = 0;
  try {
    // The bot never plays on a player's own save: without --data-dir its progress lives in memory.
    GameSession session(global, /*throwaway=*/true);
    Runtime& rt = session.runtime();
    // With a window the bot plays at the screen's pace so a person can watch; headless it runs
    // as fast as the machine allows.
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<gl::Renderer> renderer;
    std::unique_ptr<SdlEventPump> pump;
    if (!options.headless) {
      WindowOptions wo;
      if (!ParseWindowSize(global.window, wo)) wo = WindowOptions{};
      window = std::make_unique<SdlWindow>(wo);
      renderer = std::make_unique<gl::Renderer>(window->desktopGl());
      pump = std::make_unique<SdlEventPump>(*window, rt);
    }
    // The report is written row by row, so a run stopped half-way still leaves its rows.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> report(nullptr, std::fclose);
    if (!options.reportFile.empty()) {
      report.reset(std::fopen(options.reportFile.c_str(), "w"));
      if (!report) {
        std::printf("autoplay: cannot write the report %s\n", options.reportFile.c_str());
        return 1;
      }
      std::fprintf(report.get(), "%s\n", content::AutoplayBot::CsvHeader().c_str());
    }
    session.Begin();
    content::AutoplayBot bot(rt, global.seed);
    const float dt = kFrameStep;
    // Room for every run plus its screens (computed wide: 1000000 levels of an hour each fit).
    const auto maxFrames = static_cast<std::int64_t>(static_cast<double>(options.levels) * 4.0 *
                                                     (static_cast<double>(options.maxLevelSeconds) + 60.0) * 60.0);
    // A level counts once it is passed; a fail is followed by Retry and another attempt. Each
    // attempt is printed, counted and forgotten as it comes in, so neither the time per frame nor
    // the memory grows with the length of the run.
    int passed = 0, failed = 0, timedOut = 0, attempts = 0;
    // The capture is emptied after every attempt, keeping counts and the first lines only, so a
    // long run's memory does not grow with every line the game logs.
    constexpr std::size_t kLinesKept = 50;
    int errorCount = 0, serviceCount = 0;
    std::vector<std::pair<bool, std::string>> kept;  // (is a service line, text)
    auto drain = [&] {
      for (const auto& line : errors.Lines()) {
        if (line.level != LogLevel::Error) continue;
        const bool service = IsServiceOutcome(line.text);
        (service ? serviceCount : errorCount) += 1;
        if (kept.size() < kLinesKept) kept.emplace_back(service, line.text);
      }
      errors.Clear();
    };
    // A level that can never end stops the run with the level and the reason: a run that lasts too
    // long, or screens on which no run ever starts.
    std::string neverEnds;
    double lastProgressAt = 0.0;
    for (std::int64_t frame = 0; frame < maxFrames && passed < options.levels && neverEnds.empty(); ++frame) {
      if (pump && !pump->Pump()) break;  // the window was closed
      bot.Tick();
      rt.Step(dt);
      if (renderer) {
        renderer->Render(rt, window->drawableSize(), dt);
        window->Swap();
      }
      const double now = static_cast<double>(rt.time().time);
      if (bot.runUnderWay()) {
        lastProgressAt = now;
        if (bot.runSeconds() > options.maxLevelSeconds) {
          bot.GiveUp();
          neverEnds = fmt::format("level {} never ended: the squad ran for {:.0f} game seconds without reaching the "
                                  "finish or failing",
                                  game::PP::CurrentLevelNumber() + 1, static_cast<double>(options.maxLevelSeconds));
        }
      } else if (now - lastProgressAt > kScreenSeconds) {
        neverEnds = fmt::format("level {} never ended: no run started within {:.0f} game seconds of the last one",
                                game::PP::CurrentLevelNumber() + 1, kScreenSeconds);
      }
      if (bot.results().empty()) continue;
      for (const content::LevelResult& r : bot.TakeResults()) {
        ++attempts;
        passed += r.outcome == "pass";
        failed += r.outcome == "fail";
        timedOut += r.outcome == "timeout";
        drain();
        std::printf("level %d: %s, cash %d, %.1f game seconds, %d kills, %d gates, squad of %d\n", r.level,
                    r.outcome.c_str(), r.cash, static_cast<double>(r.gameSeconds), r.kills, r.gatesTaken, r.squadSize);
        std::fflush(stdout);
        if (report) {
          std::fprintf(report.get(), "%s\n", content::AutoplayBot::CsvRow(r).c_str());
          std::fflush(report.get());
        }
      }
    }
    if (!neverEnds.empty()) {
      std::printf("autoplay: %s\n", neverEnds.c_str());
      status = 1;
    }
    if (passed < options.levels || timedOut > 0) status = 1;
    drain();
    if (errorCount > 0) status = 1;
    std::printf("autoplay: %d of %d levels passed in %d attempts, %d failed, %d timed out, %d errors logged, %.1f game seconds\n",
                passed, options.levels, attempts, failed, timedOut, errorCount,
                static_cast<double>(rt.time().time));
    for (const auto& [service, text] : kept) std::printf("  %s: %s\n", service ? "service" : "error", text.c_str());
    if (static_cast<std::size_t>(errorCount + serviceCount) > kept.size())
      std::printf("  (and %zu more lines)\n", static_cast<std::size_t>(errorCount + serviceCount) - kept.size());
    if (serviceCount > 0) std::printf("autoplay: %d service lines (network answers, not faults)\n", serviceCount);
  } catch (const std::exception& e) {
    std::printf("autoplay: stopped by an exception: %s\n", e.what());
    status = 1;
  }
  Log::SetConsoleEnabled(true);
  return status;
}

}  // namespace sr::app
