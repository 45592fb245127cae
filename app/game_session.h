// GameSession: one run of the game: the progress store, the content and the runtime with both
// scenes registered. Every way of running the game (window, autoplay, screenshots) starts here.
// Teardown: the runtime goes first (its objects may still write progress), then the store is flushed.
#pragma once

#include <memory>
#include <string>

#include "app/commands.h"
#include "content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"

namespace sr::app {

class GameSession {
 public:
  // Opens the store (--data-dir or the user's data directory) and loads the content. With
  // `throwaway` and no --data-dir, the progress lives in memory only (the bot and screenshots never
  // touch a player's save).
  explicit GameSession(const GlobalOptions& global, bool throwaway = false);
  ~GameSession();

  // Before Begin: plays the level file at `path` as every level. False (and one error line) when
  // the file cannot be read.
  bool PlayOnly(const std::string& path);

  // Registers the scenes and loads `firstScene` (the splash by default) at the end of the next Step.
  void Begin(int firstScene = 0);

  Runtime& runtime() { return *runtime_; }
  KeyValueStore& store() { return *store_; }
  const content::ContentLibrary& library() const { return library_; }

 private:
  std::unique_ptr<KeyValueStore> store_;
  content::ContentLibrary library_;
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace sr::app
