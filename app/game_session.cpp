/*
 * Puts together what a run of the game needs and takes it apart again in a fixed order. The data
 * folder is settled first, because the store, the start-up cache and the services all work from
 * it. The constructor then fills the members and wires them into the runtime, and Begin adds the
 * scenes once the library holds its final levels. Progress code reaches the store through a
 * pointer set by a static call, so two sessions alive at once would compete for it.
 */
#include "app/game_session.h"

#include <nlohmann/json.hpp>

#include "app/services_setup.h"

#include "content/game_scene.h"
#include "content/level_reload.h"
#include "engine/audio/audio.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/services/services.h"
#include "game/core/pp.h"
#include "platform/build_identity.h"
#include "platform/data_dir.h"
#include "platform/services/network_services.h"
#include "platform/sqlite_store.h"

namespace sr::app {

namespace {

std::unique_ptr<KeyValueStore> OpenStore(const std::filesystem::path& dataDir) {
  if (dataDir.empty()) return std::make_unique<MemoryKeyValueStore>();
  return SqliteKeyValueStore::Open(dataDir / kProgressFileName);
}

// An address left empty adds no key, so the services file keeps its own value for it.
ServicesConfig LoadServicesConfig(const GlobalOptions& global) {
  nlohmann::json overrides = nlohmann::json::object();
  if (!global.remoteConfigUrl.empty()) overrides["remote_config"]["url"] = global.remoteConfigUrl;
  if (!global.otlpEndpoint.empty()) overrides["analytics"]["otlp_endpoint"] = global.otlpEndpoint;
  return ServicesConfig::Load(global.servicesFile, overrides);
}

}  // namespace

GameSession::GameSession(const GlobalOptions& global, bool throwaway)
    : GameSession(global, throwaway, DataDirFor(global, throwaway)) {}

// Members are initialised in the order they are declared, so dataDir_ has to stay ahead of the
// store and the library: the parameter is already moved from when they need the path.
GameSession::GameSession(const GlobalOptions& global, bool throwaway, std::filesystem::path dataDir)
    : dataDir_(std::move(dataDir)), store_(OpenStore(dataDir_)),
      library_(content::ContentLibrary::Load(global.assetDir, StartupCache(dataDir_))),
      runtime_(std::make_unique<Runtime>(global.seed)) {
  // A designer's or a test's own folder of level files replaces the shipped levels.
  levelDir_ = global.levelDir.empty() ? library_.assetDir + "/levels" : global.levelDir;
  // Only the levels are replaced; the rest of the library still comes from the asset folder.
  if (!global.levelDir.empty()) library_.levels = content::LoadLevels(global.levelDir);
  game::PP::SetStore(store_.get());
  // No speaker until the window opens one: the runtime's own recorder would keep every play of a
  // run that lasts hours.
  runtime_->GetOrAddSystem<Audio>().SetBackend(std::make_unique<SilentAudioBackend>());
  const ServicesConfig config = LoadServicesConfig(global);
  // Consent first: the analytics upload asks it before anything leaves the machine.
  InstallAdServices(*runtime_, *store_, config, global, /*onByDefault=*/!throwaway);
  NetworkServices::Install(runtime_->GetOrAddSystem<Services>(), config, dataDir_);
}

std::filesystem::path GameSession::DataDirFor(const GlobalOptions& global, bool throwaway) {
  // An explicit --data-dir wins even for a throwaway session, which then keeps its progress on
  // disk.
  if (throwaway && global.dataDir.empty()) return {};
  return ResolveDataDir(global.dataDir);
}

GameSession::Startup GameSession::Start(const GlobalOptions& global, bool throwaway) {
  const std::filesystem::path dataDir = DataDirFor(global, throwaway);
  Startup s;
  // Both lambdas copy what they use, since a task may still be running after Start has returned.
  s.session = std::async(std::launch::async, [global, throwaway, dataDir] {
    return std::make_unique<GameSession>(global, throwaway, dataDir);
  });
  s.assets = std::async(std::launch::async, [dataDir] {
    return gl::RenderAssets::Make(gl::FontAtlas::kDefaultFont, StartupCache(dataDir));
  });
  return s;
}

GameSession::~GameSession() {
  runtime_.reset();
  // Whatever the last frame wrote is durable before the store closes.
  store_->Flush();
  // Takes the raw pointer back before the members, and the store with them, are destroyed.
  game::PP::SetStore(nullptr);
}

bool GameSession::PlayOnly(const std::string& path) {
  const content::LevelFile level = content::ReadLevelFile(path);
  if (level.fallback) return false;
  library_.PlayOnly(level);
  return true;
}

bool GameSession::ReloadLevels() { return content::LevelReload::Apply(*runtime_, library_, levelDir_).reloaded; }

void GameSession::Begin(int firstScene) {
  content::RegisterScenes(*runtime_, library_);
  runtime_->LoadScene(firstScene);
}

}  // namespace sr::app
