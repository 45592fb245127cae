// SplashScreen_Manager: the splash scene's one behaviour. It asks for the banner, writes the
// first-run settings, and loads the game scene behind a loading bar.
// Guarantees: the bar always runs its full SceneReloadTime on the real clock, however fast the load
// is, and the game scene is let in only when the bar is full; with a time of 0 or less the bar is
// full at once and the scene is let in the same frame.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/ui/slider.h"

namespace game {

class SplashScreen_Manager : public sr::Component {
 public:
  // Set in the scene.
  float SceneReloadTime = 1.5f;  // seconds
  int SceneToReload = 1;         // build index of the game scene
  sr::Ref<sr::Slider> LoadingSlider;

  void Start() override;

  void SetGalleryPrefs();
  void LoadScene();

  // The held load, for whoever wants to watch it (empty before LoadScene or if the index is unknown).
  const std::shared_ptr<sr::AsyncOperation>& operation() const { return Operation; }

 private:
  void SetBar(float value);
  void Finish();

  std::shared_ptr<sr::AsyncOperation> Operation;
};

}  // namespace game
