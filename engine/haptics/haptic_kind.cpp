// The feel of each pulse kind. Shakes stay small (a few centimetres for a camera ten units away):
// a nudge the player notices, never one that spoils aiming.
#include "engine/haptics/haptic_kind.h"

namespace sr {

HapticProfile ProfileOf(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return {0.0f, 0.25f, 0.04f, 0.01f};
    case HapticKind::Success: return {0.30f, 0.55f, 0.12f, 0.05f};
    case HapticKind::Warning: return {0.45f, 0.45f, 0.18f, 0.06f};
    case HapticKind::Failure: return {0.60f, 0.40f, 0.25f, 0.08f};
    case HapticKind::LightImpact: return {0.15f, 0.35f, 0.06f, 0.03f};
    case HapticKind::MediumImpact: return {0.35f, 0.50f, 0.09f, 0.05f};
    case HapticKind::HeavyImpact: return {0.70f, 0.60f, 0.14f, 0.09f};
    case HapticKind::RigidImpact: return {0.30f, 0.80f, 0.05f, 0.04f};
    case HapticKind::SoftImpact: return {0.40f, 0.15f, 0.10f, 0.03f};
    case HapticKind::None: break;
  }
  return {};
}

}  // namespace sr
