/*
 * Tests the stored vibration counter first, so with vibration off the haptics system is neither
 * looked up nor created.
 */
#include "game/ui/haptic_gate.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/haptics/haptics.h"
#include "game/core/pp.h"

namespace game {

void HapticPulse(sr::Component& caller) {
  if (!PP::IsOn(PP::PlayerVibrationState())) return;
  caller.runtime().GetOrAddSystem<sr::Haptics>().Pulse(sr::HapticKind::Success, -1);
}

}  // namespace game
