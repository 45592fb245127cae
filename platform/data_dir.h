// Where the player's progress lives: the --data-dir override, else SDL's per-user preference folder.
// Guarantees: never throws; the folder exists when it could be made; the progress store always
// opens (falling back to memory with one error line), so a bad folder never stops the game.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/key_value_store.h"

namespace sr {

// The data folder: `overrideDir` (created if missing) when not empty, else SDL's pref path for
// squadrun (no SDL_Init needed). Empty, with one error line, when the system gives no such folder.
std::filesystem::path ResolveDataDir(const std::string& overrideDir);

// The store file inside a data folder.
inline constexpr const char* kProgressFileName = "progress.db";

// The progress store in the resolved data folder (see SqliteKeyValueStore::Open).
std::unique_ptr<KeyValueStore> OpenProgressStore(const std::string& dataDirOverride);

}  // namespace sr
