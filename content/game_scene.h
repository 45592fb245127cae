// The game's two scenes, assembled in code: build index 0 is the splash, 1 the game scene, which is
// loaded anew for every attempt at a level. RegisterScenes also registers every template the scenes
// clone (effects, bullets, insects, levels).
#pragma once

#include "content/content_library.h"
#include "engine/core/runtime.h"

namespace content {

inline constexpr int kSplashScene = 0;
inline constexpr int kGameScene = 1;

// Registers the templates and both scene builders. `library` must outlive the runtime's scenes.
void RegisterScenes(sr::Runtime& runtime, const ContentLibrary& library);

void BuildGameScene(sr::Runtime& runtime, const ContentLibrary& library);
void BuildSplashScene(sr::Runtime& runtime, const ContentLibrary& library);

}  // namespace content
