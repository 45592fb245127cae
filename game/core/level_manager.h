// Level_Manager: places the level for the stored level number, advances the stored progress when the
// level is passed, and reloads the game scene for the next attempt.
// Guarantees: the level is cloned in Awake, before the squad's Awake looks for its path (see
// execution_order.h); a stored number or template list that gives no template is clamped with one
// error line, never a crash; a reload holds the new scene for one second of real time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/core/execution_order.h"

namespace sr {
struct AsyncOperation;
}

namespace game {

class Level_Manager : public sr::Component {
 public:
  // Set in the scene: where the chosen level is cloned, and the level templates (registered prefab
  // names) in the order of play. The list needs 16 templates for the repeating phase (8..15).
  sr::Ref<sr::Transform> Levels_Transform;
  std::vector<std::string> levels;

  // How long the next scene waits, in real seconds, after a reload is asked for.
  static constexpr float ReloadHoldSeconds = 1.0f;

  // The template index the rule gives for a stored number n and repeating flag r; it may lie outside
  // `levels` (a negative n, or fewer than 16 templates while repeating): ActivateLevel clamps it.
  static int TemplateIndex(int n, int r, int count);

  int ExecutionOrder() const override { return order::Level_Manager; }
  void Awake() override { ActivateLevel(); }
  void Start() override;

  void ActivateLevel();
  void OnMissionPass();
  void ReloadLevel();

  // The level clone of this scene (empty when no template could be placed).
  sr::GameObject* currentLevel() const { return currentLevel_.Get(); }
  int currentLevelIndex() const { return currentLevelIndex_; }

 private:
  sr::Ref<sr::GameObject> currentLevel_;
  int currentLevelIndex_ = -1;
  std::shared_ptr<sr::AsyncOperation> pendingReload_;
};

}  // namespace game
