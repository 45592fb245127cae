// Global_Events: the scene's hub for the squad's events that are not game states (merge area, merge
// gate, new insects, upgrades). Reached as Reference_Manager::instance->Global_Events.
// Guarantees: each raise calls its event's handlers in the order they were added and does nothing
// when there are none; the lists live as long as the scene.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/core/execution_order.h"

namespace game {

class Global_Events : public sr::Component {
 public:
  sr::Event<> OnNewSpiderAdded;
  sr::Event<glm::vec3> OnEnterMergeArea;  // the world position of the merge area's first grid place
  sr::Event<> OnExitMergeArea;
  sr::Event<> OnEnterMergeGate;
  sr::Event<> OnCharacterUpgrade;

  int ExecutionOrder() const override { return order::Global_Events; }

  void NewSpiderAdded() { OnNewSpiderAdded(); }
  void EnterMergeArea(glm::vec3 Pos) { OnEnterMergeArea(Pos); }
  void ExitMergeArea() { OnExitMergeArea(); }
  void EnterMergeGate() { OnEnterMergeGate(); }
  void CharacterUpgrade() { OnCharacterUpgrade(); }
};

}  // namespace game
