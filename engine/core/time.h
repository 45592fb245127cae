// Time: the runtime's clocks. "Game" time is scaled by timeScale; "unscaled" (real) time is the
// runtime's own clock, advanced only by Runtime::Step, so headless runs never read the wall clock.
// Inside FixedUpdate and physics, deltaTime reads fixedDeltaTime. The clocks that add up frame after
// frame are double, so a 1/60 s step still adds exactly after days of play (a float clock loses
// whole milliseconds per frame after about a day); the per-frame steps stay float.
#pragma once

#include <cstdint>

namespace sr {

struct Time {
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  double time = 0.0;          // game seconds since the runtime started
  double unscaledTime = 0.0;  // real seconds since the runtime started
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.0f;
  double timeSinceLevelLoad = 0.0;  // game seconds since the last scene switch
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace sr
