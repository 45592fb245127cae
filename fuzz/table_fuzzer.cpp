// Fuzz target: any bytes as each table file (the upgrade table, the bullet colour sheet and the
// order of play), through the loaders the game uses. A loader either returns the table or logs one
// line and returns its built-in fallback; anything else (a crash, an exception, a sanitizer report,
// a fallback that is empty) is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "content/level_builder.h"
#include "engine/core/log.h"
#include "game/data/color_data_sheet.h"
#include "game/data/upgrade_data.h"

namespace {

const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("squadrun-table-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d / "levels");
    std::ofstream(d / "levels" / "level_00.json")
        << R"({"roadLength": 50, "path": [[0,0,0],[0,0,-45]], "finish": {"position": [0,0,-40]}})";
    return d;
  }();
  return dir;
}

void Write(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silent = (sr::Log::SetConsoleEnabled(false), true);
  (void)silent;
  sr::LogCapture quiet;
  const auto& dir = Scratch();
  Write(dir / "table.json", data, size);
  const std::string table = (dir / "table.json").string();
  if (game::Upgrade_Data::Load(table).UpgradeData.empty()) std::abort();
  if (game::ColorDataSheet::Load(table).WebColors.empty()) std::abort();
  Write(dir / "levels" / "order.json", data, size);
  if (content::LoadLevels((dir / "levels").string()).order.empty()) std::abort();
  return 0;
}
