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

// The shipped asset folder, found from where the executable is: "assets" beside it (the build tree
// links it there) or "../share/squadrun/assets" (the installed layout, see `cmake --install`).
// Empty, with one error line, when neither holds a levels folder.
std::filesystem::path FindAssetDir();

// The store file inside a data folder.
inline constexpr const char* kProgressFileName = "progress.db";

// The progress store in the resolved data folder (see SqliteKeyValueStore::Open).
std::unique_ptr<KeyValueStore> OpenProgressStore(const std::string& dataDirOverride);

}  // namespace sr
