// LevelReload: a designer's F5. The level files are read again from disk and the current level
// restarts with them; stored progress (level number, cash, upgrades) is never touched.
// Guarantees: the folder is first put through the content check; if it finds any problem nothing
// changes (the running level plays on, the templates stay as they were), every problem is logged as
// one error line and a banner at the top of the screen shows them until the next level loads.
#pragma once

#include <string>
#include <vector>

#include "content/content_library.h"
#include "engine/core/runtime.h"

namespace content {

class LevelReload {
 public:
  struct Result {
    bool reloaded = false;
    std::vector<std::string> problems;  // the content check's lines, when it refused
  };

  // The banner's object name, and how long it stays (game seconds) if no level load clears it first.
  static constexpr const char* BannerName = "Reload_Banner";
  static constexpr float BannerSeconds = 12.0f;

  // Checks `levelDir` (with the tables of library.assetDir); when sound, loads it into `library`,
  // registers its templates again and asks for the game scene to load anew at the end of the next
  // Step. Otherwise logs and shows the problems and changes nothing.
  static Result Apply(sr::Runtime& runtime, ContentLibrary& library, const std::string& levelDir);

  // The banner's text: a title and the problems, wrapped to fit a portrait screen (at most a few).
  static std::string BannerText(const std::vector<std::string>& problems);
};

}  // namespace content
