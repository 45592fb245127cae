// Helpers for the end-to-end tests: play the real game headless with the bot until its first
// attempt has ended and the next one has loaded, and read a saved value back from the SQLite file
// with a connection of its own.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/core/runtime.h"

namespace contenttest {

inline int ReadStored(const std::filesystem::path& file, const char* key) {
  sqlite3* db = nullptr;
  int value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

// Builds the game on the store PP points at, starting at `scene`, and lets the bot play until its
// first attempt has ended and the next one has loaded. `everyFrame` (if set) looks at the scene
// after each step.
inline std::vector<content::LevelResult> PlayOneAttempt(const content::ContentLibrary& library, int scene,
                                                        std::uint64_t seed,
                                                        const std::function<void(sr::Runtime&)>& everyFrame = {}) {
  sr::Runtime rt(seed);
  content::RegisterScenes(rt, library);
  rt.LoadScene(scene);
  content::AutoplayBot bot(rt, seed);
  for (int frame = 0; frame < 60 * 120 && bot.results().empty(); ++frame) {
    bot.Tick();
    rt.Step(1.0f / 60.0f);
    if (everyFrame) everyFrame(rt);
  }
  return bot.results();
}

}  // namespace contenttest
