// Grid_Area_Manager: one merge grid beside the path. While it waits, every enemy insect the squad
// kills is captured: it slides sideways to the grid's collection point and on to a free stay
// location, remembering its level. When the squad reaches the grid it stops on cell 0; the captured
// insects are placed one by one on the next cells, each adding an insect of its level to the squad,
// and the squad runs on. A second grid further on then wakes up and waits in its turn.
// Guarantees: an insect is captured once however many hits report its death; a stay location or
// cell index past the end of its array uses the last entry (one error line per grid), never a
// crash; the placement chain always reaches its end, so the squad is never left standing.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"

namespace sr {
class Collider;
}

namespace game {

class Grid_Area_Manager : public sr::Component {
 public:
  // The grid that captures insects now; empty when none does.
  inline static Grid_Area_Manager* Instance = nullptr;

  static constexpr float RegisterSeconds = 0.2f;
  static constexpr float PlacementDelaySeconds = 0.5f;
  static constexpr float PlacementSeconds = 0.2f;
  static constexpr int Capacity = 4;        // arrivals before further kills are ignored
  static constexpr int LitAtStart = 3;      // cells 0..3 are lit while the grid waits

  // Set in the scene.
  sr::Ref<Grid_Area_Manager> Second_Grid_Area_Manager;  // kept inactive until this grid is done
  sr::MaterialPtr _material_1;                           // a lit cell
  sr::MaterialPtr _material_2;                           // an unlit cell
  sr::Ref<sr::Transform> Side;                           // the collection point beside the path
  std::vector<sr::Ref<sr::Transform>> InsectStayLocations;
  std::vector<sr::Ref<sr::Transform>> GridLocations;     // cell 0: the squad; cell i + 1: insect i
  float speed = 20.0f;                                   // of the capture path, units per second

  int EmptyPoint = 0;  // arrivals so far, and the next stay location
  std::vector<int> Insect_Levels;
  std::vector<sr::Ref<sr::Transform>> Insect_Transforms;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnTriggerEnter(sr::Collider& other) override;

  // Captures a killed enemy insect of level Insect_Level; its collider is already off. Called by
  // the insect on Grid_Area_Manager::Instance.
  void MoveToMergeArea(sr::Transform& TargetTransform, int Insect_Level);
  // Lights cells 0..Number and unlights the rest.
  void SetMaterials(int Number);
  // Places captured insect `index` and, through its completion, every later one.
  void SetDataRecursive(int index);
  void SetData() { SetDataRecursive(0); }

  bool placing() const { return placing_; }

 private:
  void Register();
  void PlacementDone(int index);
  sr::Transform* Captured(std::size_t slot) const;  // captured insect `slot`, or null once it is gone
  // The entry of `list` at `index`, or its last entry (with one error line) past the end.
  sr::Transform* At(const std::vector<sr::Ref<sr::Transform>>& list, int index, const char* what);

  bool placing_ = false;
  bool reportedShortArray_ = false;
};

}  // namespace game
