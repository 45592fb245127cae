// Character_Controller: the player's squad. It carries the squad root along the level's path, steers
// the squad object sideways within [minClampX, maxClampX] from the first touch's drag (in percent of
// the screen width) or the keyboard axis, knocks it back, and reacts to the game's states and the
// merge area. It also builds the squad: the leader by skin, up to three joined insects in the slots
// of Visual_Transform, and the merge-gate melt that multiplies power and fire rate.
// Guarantees: a stored skin outside the template table is clamped with one error line; a knock-back
// always restores speed and control 0.3 s later on the real clock; timed calls die with the squad.
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/path/path_mover.h"
#include "engine/ui/input_field.h"
#include "game/combat/bullet_not_interactable.h"
#include "game/core/execution_order.h"
#include "game/player/levels_ref.h"
#include "game/level/path_manager.h"

namespace sr {
class Input;
}

namespace game {

// Bullets fly through the squad's own collider.
class Character_Controller : public sr::Component, public Bullet_NotInteractable {
 public:
  inline static Character_Controller* instance = nullptr;

  // Set in the scene.
  sr::Ref<sr::Transform> Parent_Transform;  // the root the path mover carries
  sr::Ref<sr::Transform> Levels_Transform;  // the level container: Levels_Ref, and the path below it
  sr::Ref<sr::Transform> Visual_Transform;  // slots 0..2 as children, then the leader
  float inputSpeed = 5.0f;
  float minClampX = -4.5f;
  float maxClampX = 4.5f;
  float CharacterSpeed = 5.0f;

  int GeneratedCharacters = 0;  // joined insects; a money tower lowers it when it takes one

  static constexpr float KnockBackSpeed = -20.0f;
  static constexpr float KnockBackSeconds = 0.3f;
  static constexpr float MergeAreaSlideSeconds = 0.1f;
  static constexpr int MaxGeneratedCharacters = 3;
  static constexpr float MergeGateSlideSeconds = 0.2f;
  static constexpr float MergeGateStopSeconds = 1.0f;
  static constexpr float UpgradeScale = 1.3f;
  static constexpr float UpgradeScaleSeconds = 0.5f;

  int ExecutionOrder() const override { return order::Character_Controller; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Set-up at creation: Levels_Ref, the leader, the animators and the path.
  void Initialize();
  void GetAnimators();
  void PlayAnimators();
  void StopAnimators();
  void KnockBackCharacter();
  // Bound to a text field: its whole number becomes inputSpeed; any other text changes nothing.
  void ChangeInputSpeed(sr::InputField& field);

  // Adds one insect of the given insect level to the next free slot; refused past three.
  void GenerateCharacter(int Level, int ChildNumber);
  void UpgradeInsect();

  // Event handlers.
  void OnHome();
  void OnMissionStart();
  void OnMissionPass();
  void OnNewSkin();
  void OnMissionFail();
  void OnEnterMergeArea(glm::vec3 Pos);
  void OnExitMergeArea();
  void OnEnterMergeGate();

  // Read-outs for the other squad code, tests and tools.
  bool isMissionStarted() const { return IsMissionStarted; }
  bool isControllable() const { return canControl; }
  float steeringInput() const { return inputSpeed; }
  sr::PathMover* pathMover() const { return PathMover.Get(); }
  const PathManager* path() const { return pathManager.Get(); }
  sr::GameObject* leader() const { return leader_.Get(); }
  const std::vector<sr::Ref<sr::Transform>>& generatedInsects() const { return GeneratedInsects; }
  const std::vector<sr::Ref<sr::Animator>>& animators() const { return currentAnimators; }

 private:
  float ReadSteering() const;
  int ActiveGeneratedInsects() const;
  void SetAnimatorTrigger(std::string_view trigger);
  void HoldStill();  // canControl off, path mover stopped, insects idle
  void PlaceLeader();
  void SetUpPath();
  // The squad was moved by a jump (merge area, home): test its colliders where they now stand.
  void ResetSweeps();

  sr::Ref<sr::PathMover> PathMover;
  sr::Ref<PathManager> pathManager;
  std::vector<sr::Ref<sr::Animator>> currentAnimators;
  sr::Ref<game::Levels_Ref> Levels_Ref;
  bool IsMissionStarted = false;
  bool canControl = false;
  std::vector<sr::Ref<sr::Transform>> GeneratedInsects;
  sr::Ref<sr::GameObject> leader_;
  sr::Input* input_ = nullptr;
};

}  // namespace game
