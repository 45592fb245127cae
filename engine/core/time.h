// Time: the runtime's clocks. "Game" time is scaled by timeScale; "unscaled" (real) time is the
// runtime's own clock, advanced only by Runtime::Step, so headless runs never read the wall clock.
// Inside FixedUpdate and physics, deltaTime reads fixedDeltaTime.
#pragma once

#include <cstdint>

namespace sr {

struct Time {
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float time = 0.0f;          // game seconds since the runtime started
  float unscaledTime = 0.0f;  // real seconds since the runtime started
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.0f;
  float timeSinceLevelLoad = 0.0f;
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace sr
