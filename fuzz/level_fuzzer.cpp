// Fuzz target: any bytes as a level file, read the way the game and check-content read one, then
// checked, built into a headless runtime and run for a few frames. The only outcomes allowed are a
// level or a plain fault line; a crash, a hang, an exception or a sanitizer report is a bug.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/content_check.h"
#include "content/level_builder.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "game/core/pp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const content::LevelBuilder builder;
  static const bool silent = (sr::Log::SetConsoleEnabled(false), true);
  (void)silent;
  sr::LogCapture quiet;
  std::string why;
  const auto doc = sr::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), &why);
  if (!doc) return 0;
  const auto level = content::ParseLevel(*doc, "Level_00", &why);
  if (!level) return 0;
  (void)content::CheckLevel(*level, builder);

  sr::MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  {
    sr::Runtime rt(1);
    builder.Build(rt, *level);
    for (int frame = 0; frame < 3; ++frame) rt.Step(1.0f / 60.0f);
  }
  game::PP::SetStore(nullptr);
  return 0;
}
