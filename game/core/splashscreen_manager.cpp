// SplashScreen_Manager: banner, first-run settings, then the held load and its bar.
// The bar is a tween of the slider's value on the real clock with the default curve; its completion
// (exactly 1) lets the game scene in. A zero time completes within the same step.
#include "game/core/splashscreen_manager.h"

#include <algorithm>

#include "engine/tween/tweens.h"
#include "game/core/pp.h"
#include "game/services/mediation_manager.h"

namespace game {

void SplashScreen_Manager::Start() {
  if (MediationManager::instance) MediationManager::instance->ShowBannerAd();
  SetGalleryPrefs();
  LoadScene();
}

void SplashScreen_Manager::SetGalleryPrefs() { PP::ApplyFirstRunSettings(); }

void SplashScreen_Manager::SetBar(float value) {
  if (sr::Slider* s = LoadingSlider.Get()) s->SetValue(value);
}

void SplashScreen_Manager::Finish() {
  SetBar(1.0f);
  if (Operation) Operation->allowSceneActivation = true;
}

void SplashScreen_Manager::LoadScene() {
  Operation = runtime().LoadSceneAsync(SceneToReload);
  if (Operation) Operation->allowSceneActivation = false;
  sr::Slider* slider = LoadingSlider.Get();
  if (!slider) {
    // No bar in the scene: still hold for the bar's time, then let the game in.
    runtime().timers().DelayedCall(std::max(SceneReloadTime, 0.0f), [this] { Finish(); }, this);
    return;
  }
  slider->SetValue(0.0f);
  sr::TweenSliderValue(*slider, 1.0f, std::max(SceneReloadTime, 0.0f)).SetUpdate(true).OnComplete([this] {
    Finish();
  });
}

}  // namespace game
