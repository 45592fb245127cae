// SplashScreen_Manager: banner, first-run settings, then the held load and its bar.
// The bar is a frame-stepped value on the real clock with the default out-quadratic curve, ending on
// exactly 1 before the activation is allowed.
#include "game/core/splashscreen_manager.h"

#include <algorithm>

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
  SetBar(0.0f);
  if (SceneReloadTime <= 0.0f) {
    Finish();
    return;
  }
  barStart_ = time().unscaledTime;
  runtime().timers().StartRoutine(
      [this] {
        const float t = std::clamp((time().unscaledTime - barStart_) / SceneReloadTime, 0.0f, 1.0f);
        if (t >= 1.0f) {
          Finish();
          return true;
        }
        SetBar(Ease(t));
        return false;
      },
      this);
}

}  // namespace game
