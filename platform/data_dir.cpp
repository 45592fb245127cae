// ResolveDataDir and OpenProgressStore. SDL's pref path is per user and per platform (XDG data home
// on Linux, the app sandbox on phones); the override exists for tests, tools and portable installs.
#include "platform/data_dir.h"

#include <SDL_error.h>
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <system_error>

#include "engine/core/log.h"
#include "platform/sqlite_store.h"

namespace sr {

namespace {

struct SdlFree {
  void operator()(char* text) const { SDL_free(text); }
};

}  // namespace

std::filesystem::path ResolveDataDir(const std::string& overrideDir) {
  if (!overrideDir.empty()) {
    // A failure here surfaces once, when the store cannot create its file in the folder.
    std::error_code ec;
    std::filesystem::create_directories(overrideDir, ec);
    return std::filesystem::path(overrideDir);
  }
  std::unique_ptr<char, SdlFree> pref(SDL_GetPrefPath("squadrun", "squadrun"));
  if (!pref) {
    Log::Error("No data directory for progress ({}); progress is kept in memory for this run", SDL_GetError());
    return {};
  }
  return std::filesystem::path(pref.get());
}

std::filesystem::path FindAssetDir() {
  std::unique_ptr<char, SdlFree> base(SDL_GetBasePath());
  if (!base) {
    Log::Error("Cannot tell where the executable is ({}); give the asset folder with --assets", SDL_GetError());
    return {};
  }
  const std::filesystem::path exe(base.get());
  for (const std::filesystem::path& dir : {exe / "assets", exe / ".." / "share" / "squadrun" / "assets"}) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir / "levels", ec)) return std::filesystem::weakly_canonical(dir, ec);
  }
  Log::Error("No asset folder beside {} or in {}; give one with --assets", exe.string(),
             (exe / ".." / "share" / "squadrun" / "assets").lexically_normal().string());
  return {};
}

std::unique_ptr<KeyValueStore> OpenProgressStore(const std::string& dataDirOverride) {
  const std::filesystem::path dir = ResolveDataDir(dataDirOverride);
  if (dir.empty()) return std::make_unique<MemoryKeyValueStore>();
  return SqliteKeyValueStore::Open(dir / kProgressFileName);
}

}  // namespace sr
