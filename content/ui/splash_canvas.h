// The splash scene's UI, built in code: a bright backdrop, the game's name and the loading bar, with
// the SplashScreen_Manager that writes the first-run settings and lets the game scene in when the bar
// is full.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/slider.h"
#include "game/core/splashscreen_manager.h"

namespace content {

struct SplashOptions {
  float sceneReloadTime = 1.5f;  // how long the bar runs, seconds
  int sceneToReload = 1;         // the game scene's build index
};

struct SplashCanvas {
  sr::GameObject* canvas = nullptr;  // "Splash_Canvas"
  sr::Slider* loadingSlider = nullptr;
  game::SplashScreen_Manager* manager = nullptr;
};

SplashCanvas BuildSplashCanvas(sr::Runtime& rt, const SplashOptions& options = {});

}  // namespace content
