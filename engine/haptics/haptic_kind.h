// HapticKind: the kinds of pulse a phone's haptics offer, and how each one feels here: rumble
// strength for a game controller and the size of the camera shake that stands in for a buzz in
// the hand. The game itself only fires Success.
#pragma once

namespace sr {

enum class HapticKind {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
  None = 9,
};

struct HapticProfile {
  float lowFrequency = 0.0f;   // rumble motor strengths in [0, 1]
  float highFrequency = 0.0f;
  float seconds = 0.0f;        // how long the rumble and the shake last
  float shake = 0.0f;          // peak camera shake, world units
};

HapticProfile ProfileOf(HapticKind kind);

}  // namespace sr
