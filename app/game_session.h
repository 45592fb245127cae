// GameSession: one run of the game: the progress store, the content, the runtime with both scenes
// registered, silent until a sound device is installed, and its services (analytics and remote
// values, from services.json and the command line). Every way of running the game starts here.
// Teardown: the runtime goes first (its objects may still write progress, its services finish their
// last uploads within their timeouts), then the store is flushed.
#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "app/commands.h"
#include "content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "platform/render/render_assets.h"

namespace sr::app {

class GameSession {
 public:
  // Opens the store (--data-dir or the user's data directory), loads the content and sets up the
  // services. With `throwaway` and no --data-dir, the progress and the analytics live in memory only
  // (the bot and screenshots never touch a player's save).
  explicit GameSession(const GlobalOptions& global, bool throwaway = false);
  // The same, with the data folder already resolved by DataDirFor.
  GameSession(const GlobalOptions& global, bool throwaway, std::filesystem::path dataDir);
  ~GameSession();

  // Where a session with these options keeps its files (empty: in memory).
  static std::filesystem::path DataDirFor(const GlobalOptions& global, bool throwaway);

  // The first frame's ingredients that need no window, started on worker threads so they are made
  // while the caller opens the window: the session and the renderer's assets (both through the
  // start-up cache in the data folder). Exceptions arrive at get().
  struct Startup {
    std::future<std::unique_ptr<GameSession>> session;
    std::future<gl::RenderAssets> assets;
  };
  static Startup Start(const GlobalOptions& global, bool throwaway = false);

  // Before Begin: plays the level file at `path` as every level. False (and one error line) when
  // the file cannot be read.
  bool PlayOnly(const std::string& path);

  // Registers the scenes and loads `firstScene` (the splash by default) at the end of the next Step.
  void Begin(int firstScene = 0);

  // Reads the level files again (the --level-dir folder or the shipped ones) and restarts the
  // current level with them; a folder the content check faults keeps the running level and says why
  // on screen and in the log. Call between frames.
  bool ReloadLevels();

  Runtime& runtime() { return *runtime_; }
  KeyValueStore& store() { return *store_; }
  const content::ContentLibrary& library() const { return library_; }

 private:
  std::filesystem::path dataDir_;  // empty: progress and analytics live in memory
  std::string levelDir_;           // where the played level files come from
  std::unique_ptr<KeyValueStore> store_;
  content::ContentLibrary library_;
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace sr::app
