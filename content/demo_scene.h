// Demo scene: what the window shows until the game scene exists. Built in code: a road scrolling
// under a little squad that fires bullets with trails at insects walking towards it, a wooden
// block with a world-space number above it, bursts where bullets land, and a screen HUD (cash,
// level bar, a TAP button that counts its presses). Everything runs on game time, so a headless
// run of N frames always shows the same picture.
#pragma once

#include <string>

#include "engine/core/runtime.h"

namespace content {

inline constexpr const char* kDemoSceneName = "Demo";
inline constexpr const char* kDemoLabelName = "BlockLabel";      // the world label's object
inline constexpr const char* kDemoButtonName = "TapButton";      // the screen button's object

// Registers the demo as scene `buildIndex` (not loaded).
void RegisterDemoScene(sr::Runtime& runtime, int buildIndex = 0);
// Builds the demo into the runtime now (what the registered scene builder calls).
void BuildDemoScene(sr::Runtime& runtime);

}  // namespace content
