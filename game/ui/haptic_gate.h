// The haptic gate: every pulse of the game is of kind Success and fires only while the stored
// vibration counter is odd, read from the store at the moment of the pulse.
#pragma once

#include "engine/core/component.h"

namespace game {

// Fires a Success pulse on behalf of `caller` (rumble on every controller) when vibration is on.
void HapticPulse(sr::Component& caller);

}  // namespace game
