// LevelReload. The check is the one check-content runs, so the banner and the log say exactly what
// `squadrun check-content` would.
#include "content/level_reload.h"

#include <algorithm>
#include <filesystem>

#include "content/content_check.h"
#include "content/game_scene.h"
#include "content/ui/ui_kit.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "game/ui/timed_destroy.h"

namespace content {

namespace {

constexpr std::size_t kLineChars = 46;
constexpr std::size_t kShownProblems = 4;

// Breaks `text` into lines of at most kLineChars, at spaces or slashes where it can.
void Wrap(const std::string& text, std::string& out) {
  std::size_t start = 0;
  while (text.size() - start > kLineChars) {
    std::size_t cut = text.find_last_of(" /", start + kLineChars);
    if (cut == std::string::npos || cut <= start) cut = start + kLineChars - 1;
    out += text.substr(start, cut + 1 - start);
    out += '\n';
    start = cut + 1;
  }
  out += text.substr(start);
}

// The problem with the asset folder's path taken off its file name, so the line fits.
std::string Short(const std::string& line) {
  const std::size_t colon = line.find(": ");
  if (colon == std::string::npos) return line;
  return std::filesystem::path(line.substr(0, colon)).filename().string() + line.substr(colon);
}

void ShowBanner(sr::Runtime& rt, const std::string& text) {
  if (sr::GameObject* old = rt.Find(LevelReload::BannerName)) rt.Destroy(old);
  auto& go = rt.CreateGameObject(LevelReload::BannerName);
  auto& canvas = go.AddComponent<sr::Canvas>();
  canvas.sortingOrder = 1000;  // over every screen of the game
  go.AddComponent<game::Timed_Destroy>().seconds = LevelReload::BannerSeconds;
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const float height = 60.0f + 46.0f * static_cast<float>(lines);
  ui_kit::Shape(rt, go, "Plate", sr::ImageShape::RoundedRectangle, {0.55f, 0.06f, 0.08f, 0.92f}, {0.5f, 1.0f},
                {0.0f, -40.0f - 0.5f * height}, {1040.0f, height}, 24.0f);
  ui_kit::Label(rt, go, "Message", text, 40.0f, ui_kit::White, {0.5f, 1.0f}, {0.0f, -40.0f - 0.5f * height},
                {1000.0f, height - 30.0f}, 4.0f);
}

}  // namespace

std::string LevelReload::BannerText(const std::vector<std::string>& problems) {
  std::string text = "LEVELS NOT RELOADED: " + std::to_string(problems.size()) + " problem" +
                     (problems.size() == 1 ? "" : "s");
  for (std::size_t i = 0; i < problems.size() && i < kShownProblems; ++i) {
    text += '\n';
    Wrap(Short(problems[i]), text);
  }
  if (problems.size() > kShownProblems) text += "\n... (see the log)";
  return text;
}

LevelReload::Result LevelReload::Apply(sr::Runtime& rt, ContentLibrary& library, const std::string& levelDir) {
  Result result;
  {
    // The loaders' own lines become problems of the report; the log gets each once, below.
    sr::Log::SetConsoleEnabled(false);
    result.problems = CheckContent(library.assetDir, *library.levelBuilder, levelDir).problems;
    sr::Log::SetConsoleEnabled(true);
  }
  if (!result.problems.empty()) {
    sr::Log::Error("Reload: the level files in {} were not reloaded ({} problems); the level plays on", levelDir,
                   result.problems.size());
    for (const std::string& line : result.problems) sr::Log::Error("check-content: {}", line);
    ShowBanner(rt, BannerText(result.problems));
    return result;
  }
  library.levels = LoadLevels(levelDir);
  RegisterLevels(rt, library.levels, library.levelBuilder);
  rt.LoadScene(kGameScene);
  sr::Log::Info("Reload: {} level files from {}; the level restarts", library.levels.files.size(), levelDir);
  result.reloaded = true;
  return result;
}

}  // namespace content
