#include "app/game_session.h"

#include "app/services_setup.h"

#include "content/game_scene.h"
#include "game/core/pp.h"
#include "platform/data_dir.h"

namespace sr::app {

namespace {
std::unique_ptr<KeyValueStore> OpenStore(const GlobalOptions& global, bool throwaway) {
  if (throwaway && global.dataDir.empty()) return std::make_unique<MemoryKeyValueStore>();
  return OpenProgressStore(global.dataDir);
}
}  // namespace

GameSession::GameSession(const GlobalOptions& global, bool throwaway)
    : store_(OpenStore(global, throwaway)), library_(content::ContentLibrary::Load()),
      runtime_(std::make_unique<Runtime>(global.seed)) {
  game::PP::SetStore(store_.get());
  InstallServices(*runtime_, *store_, global, /*onByDefault=*/!throwaway);
}

GameSession::~GameSession() {
  runtime_.reset();
  // Whatever the last frame wrote is durable before the store closes.
  store_->Flush();
  game::PP::SetStore(nullptr);
}

void GameSession::Begin(int firstScene) {
  content::RegisterScenes(*runtime_, library_);
  runtime_->LoadScene(firstScene);
}

}  // namespace sr::app
