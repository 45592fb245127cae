// Grid_Area_Manager: registration, the three-leg capture path, the stop and the placement chain.
#include "game/level/grid_area_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tweens.h"
#include "game/core/global_events.h"
#include "game/core/reference_manager.h"
#include "game/level/level.h"
#include "game/level/level_insect.h"
#include "game/player/character_controller.h"
#include "game/ui/haptic_gate.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {

Global_Events* Hub() {
  return Reference_Manager::instance ? Reference_Manager::instance->Global_Events.Get() : nullptr;
}

// A straight leg at the grid's constant speed.
sr::Tween Leg(sr::Transform& insect, const glm::vec3& to, float speed) {
  const float seconds = speed > 0.0f ? glm::length(to - insect.position()) / speed : 0.0f;
  return sr::TweenPosition(insect, to, seconds).SetEase(sr::Ease::Linear);
}

}  // namespace

void Grid_Area_Manager::Awake() {
  // Kills keep being captured until the first arrivals, so in a dense stretch every enemy of the
  // level may be: room for all of them (those in the level, hidden parts too, and one per spawn
  // point), made now, so that a capture never grows the lists (kills may come before Start when the
  // grid is switched on late).
  std::size_t room = 4 * Capacity;
  if (const Level* level = GetComponentInParent<Level>(true)) {
    std::size_t enemies = level->SpawnPositions.size();
    level->gameObject().ForEachInChildren<Level_Insect>([&enemies](Level_Insect&) { ++enemies; }, true);
    room = std::max(room, enemies);
  }
  Insect_Levels.reserve(room);
  Insect_Transforms.reserve(room);
  runtime().timers().DelayedCall(RegisterSeconds, [this] { Register(); }, this);
}

void Grid_Area_Manager::Register() { Instance = this; }

void Grid_Area_Manager::Start() {
  EmptyPoint = 0;
  Insect_Levels.clear();
  Insect_Transforms.clear();
  SetMaterials(LitAtStart);
}

void Grid_Area_Manager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

sr::Transform* Grid_Area_Manager::At(const std::vector<sr::Ref<sr::Transform>>& list, int index, const char* what) {
  if (list.empty()) return nullptr;
  if (index >= static_cast<int>(list.size())) {
    if (!reportedShortArray_) {
      sr::Log::Error("Grid_Area_Manager {}: {} has {} entries, entry {} was asked for; using the last", gameObject().name,
                     what, list.size(), index);
      reportedShortArray_ = true;
    }
    index = static_cast<int>(list.size()) - 1;
  }
  return list[static_cast<std::size_t>(std::max(index, 0))].Get();
}

void Grid_Area_Manager::MoveToMergeArea(sr::Transform& TargetTransform, int Insect_Level) {
  if (EmptyPoint > Capacity - 1) return;
  // Several hits in one physics step may report the same death: the insect is captured once.
  for (const auto& t : Insect_Transforms)
    if (t.Get() == &TargetTransform) return;
  // The legs' callbacks find the insect by its entry here (the list only grows while the scene
  // lives), so they capture two words and fit in the function's own storage: no allocation per kill.
  const std::size_t slot = Insect_Transforms.size();
  Insect_Transforms.emplace_back(&TargetTransform);
  Insect_Levels.push_back(Insect_Level);
  if (!Side) {
    sr::Log::Error("Grid_Area_Manager {}: no Side; the captured insect waits where it went down", gameObject().name);
    return;
  }
  glm::vec3 p = TargetTransform.position();
  p.x = Side->position().x;
  Leg(TargetTransform, p, speed).OnComplete([this, slot] {
    sr::Transform* insect = Captured(slot);
    if (!insect || !Side) return;
    Leg(*insect, Side->position(), speed).OnComplete([this, slot] {
      sr::Transform* insect = Captured(slot);
      if (!insect) return;
      sr::Transform* stay = At(InsectStayLocations, EmptyPoint, "InsectStayLocations");
      if (!stay) {
        ++EmptyPoint;
        return;
      }
      Leg(*insect, stay->position(), speed).OnComplete([this] { ++EmptyPoint; });
    });
  });
}

sr::Transform* Grid_Area_Manager::Captured(std::size_t slot) const {
  return slot < Insect_Transforms.size() ? Insect_Transforms[slot].Get() : nullptr;
}

void Grid_Area_Manager::OnTriggerEnter(sr::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || Insect_Levels.empty() || placing_) return;
  placing_ = true;
  if (auto* own = GetComponent<sr::Collider>()) own->SetEnabled(false);
  sr::Transform* cell0 = At(GridLocations, 0, "GridLocations");
  const glm::vec3 stand = cell0 ? cell0->position() : transform().position();
  if (Global_Events* hub = Hub()) hub->EnterMergeArea(stand);
  runtime().timers().DelayedCall(PlacementDelaySeconds, [this] { SetDataRecursive(0); }, this);
}

void Grid_Area_Manager::SetDataRecursive(int index) {
  if (index >= 0 && index < static_cast<int>(Insect_Transforms.size())) {
    sr::Transform* insect = Insect_Transforms[static_cast<std::size_t>(index)].Get();
    sr::Transform* cell = At(GridLocations, index + 1, "GridLocations");
    if (insect && cell) {
      sr::KillTweensOf(*insect);  // an insect still on its way stops there and goes to its cell
      sr::TweenPosition(*insect, cell->position(), PlacementSeconds).OnComplete([this, index] { PlacementDone(index); });
    } else {
      PlacementDone(index);  // nothing to move: the insect still joins, the chain goes on
    }
  }
  const int joined = Character_Controller::instance ? Character_Controller::instance->GeneratedCharacters : 0;
  SetMaterials(joined + LitAtStart);
}

void Grid_Area_Manager::PlacementDone(int index) {
  if (Character_Controller* squad = Character_Controller::instance)
    squad->GenerateCharacter(Insect_Levels[static_cast<std::size_t>(index)], index);
  if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->GridPlacing, 1.0f);
  HapticPulse(*this);
  if (index == static_cast<int>(Insect_Levels.size()) - 1) {
    if (Global_Events* hub = Hub()) hub->ExitMergeArea();
    if (Second_Grid_Area_Manager) Second_Grid_Area_Manager->gameObject().SetActive(true);
    Instance = nullptr;
    SetEnabled(false);
  }
  if (sr::Transform* insect = Insect_Transforms[static_cast<std::size_t>(index)].Get())
    insect->gameObject().SetActive(false);
  SetDataRecursive(index + 1);
}

void Grid_Area_Manager::SetMaterials(int Number) {
  for (int i = 0; i < static_cast<int>(GridLocations.size()); ++i) {
    sr::Transform* cell = GridLocations[static_cast<std::size_t>(i)].Get();
    if (!cell) continue;
    auto* renderer = cell->gameObject().GetComponentInChildren<sr::MeshRenderer>();
    const sr::MaterialPtr& look = i <= Number ? _material_1 : _material_2;
    if (renderer && look) renderer->SetSharedMaterial(look);
  }
}

}  // namespace game
