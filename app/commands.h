// The subcommands of the squadrun executable, each a function of its parsed options.
#pragma once

#include <cstdint>
#include <string>

namespace sr::app {

struct GlobalOptions {
  std::string dataDir;
  std::uint64_t seed = 1;
};

struct DemoOptions {
  bool headless = true;
  float seconds = 5.0f;
};

int RunDemo(const GlobalOptions& global, const DemoOptions& options);

struct AutoplayOptions {
  int levels = 3;
  bool headless = true;
  float maxLevelSeconds = 240.0f;  // game seconds before a run counts as never ending
  bool verbose = false;
};

int RunAutoplay(const GlobalOptions& global, const AutoplayOptions& options);

struct CheckContentOptions {
  std::string assetDir = SQUADRUN_ASSET_DIR;
};

int RunCheckContent(const GlobalOptions& global, const CheckContentOptions& options);

}  // namespace sr::app
