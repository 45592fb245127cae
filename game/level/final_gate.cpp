/*
 * Raises the merge event through the scene's hub the first time the squad's "Player" collider
 * enters.
 */
#include "game/level/final_gate.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/core/global_events.h"
#include "game/core/reference_manager.h"
#include "game/ui/haptic_gate.h"

namespace game {

void Final_Gate::OnTriggerEnter(sr::Collider& other) {
  if (used_ || !other.gameObject().CompareTag("Player")) return;
  // Set before the hub is looked up, so the gate counts as used even when there is no hub.
  used_ = true;
  HapticPulse(*this);
  if (Reference_Manager* refs = Reference_Manager::instance)
    if (Global_Events* hub = refs->Global_Events.Get()) hub->EnterMergeGate();
}

}  // namespace game
