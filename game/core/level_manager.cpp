// Level_Manager: the template choice, the progress advance and the held reload.
// The templates are played once in order; after the last one the game cycles through templates
// 8..15 for ever (the flag that says so is never cleared).
#include "game/core/level_manager.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"
#include "game/data/table_index.h"

namespace game {

int Level_Manager::TemplateIndex(int n, int r, int count) {
  if (r == 1) return (n % 8) + 8;
  if (count <= 0) return -1;
  return n % count;  // truncating: a negative n gives a negative index
}

void Level_Manager::ActivateLevel() {
  const int r = PP::IsGameRepeating();
  const int n = PP::CurrentLevelNumber();
  const int count = static_cast<int>(levels.size());
  const int wanted = TemplateIndex(n, r, count);
  const int index = TableIndex(wanted, levels.size(), "Level template");
  if (index < 0) return;
  const std::string& name = levels[static_cast<std::size_t>(index)];
  currentLevel_ = runtime().TryInstantiate(name, Levels_Transform.Get(), "Level_Manager", "no level is placed");
  if (!currentLevel_) return;
  currentLevelIndex_ = index;
}

void Level_Manager::Start() {
  if (Game_Controller::Instance) Game_Controller::Instance->OnMissionPass.Add(this, [this] { OnMissionPass(); });
}

void Level_Manager::OnMissionPass() {
  PP::SetCurrentLevelNumber(PP::CurrentLevelNumber() + 1);
  PP::SetPlayerFailedAttempts(PP::PlayerFailedAttempts() + 1);
  if (PP::CurrentLevelNumber() >= static_cast<int>(levels.size())) PP::SetIsGameRepeating(1);
}

void Level_Manager::ReloadLevel() {
  // One reload per scene: a second request (two buttons in one frame, a reward after No Thanks) keeps
  // the hold already running instead of starting the second over.
  if (pendingReload_) return;
  sr::Runtime& rt = runtime();
  pendingReload_ = rt.LoadSceneAsync(rt.activeSceneBuildIndex());
  if (!pendingReload_) return;
  pendingReload_->allowSceneActivation = false;
  std::weak_ptr<sr::AsyncOperation> op = pendingReload_;
  rt.timers().DelayedCall(
      ReloadHoldSeconds,
      [op] {
        if (auto held = op.lock()) held->allowSceneActivation = true;
      },
      this);
}

}  // namespace game
