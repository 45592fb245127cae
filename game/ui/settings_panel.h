// Settings_Panel: the three switches of the settings panel (music, sound, vibration). Each setting is
// a stored counter, on while odd; a switch adds one, shows the new state on its images and applies it
// at once: music and sound on the sound manager's two sources, vibration through the haptic gate,
// which reads the counter at every pulse.
// Guarantees: the stored settings reach the sources when the scene is created (first run: all on),
// before the first frame, whether or not the panel is ever opened; switching never overflows.
#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "game/core/execution_order.h"

namespace game {

// The four images of one switch. ImageBackOff is the scene's to show; the panel never changes it.
struct Pics {
  sr::Ref<sr::Image> ImageBackOn;
  sr::Ref<sr::Image> ImageBackOff;
  sr::Ref<sr::Image> ImageHandleOn;
  sr::Ref<sr::Image> ImageHandleOff;
};

class Settings_Panel : public sr::Component {
 public:
  // Set in the scene: entry 0 music, 1 sound, 2 vibration.
  std::array<Pics, 3> ToggleImages;

  // Sits on an object that is active when the scene is created (the panel it shows may be hidden),
  // and after Sound_Manager has registered.
  int ExecutionOrder() const override { return order::Settings_Panel; }
  void Awake() override;

  // Bound to the panel's buttons.
  void SwitchMusic();
  void SwitchSound();
  void SwitchVibration();

  void CheckStartingState();
  void TurnMusicOnOff();
  void TurnSoundOnOff();
  void TurnVibrationOnOff();
  void TurnOn(int Number);
  void TurnOff(int Number);

  // The panel's copy of each setting.
  bool MusicOn() const { return isMusicOn; }
  bool SoundOn() const { return isSoundOn; }
  bool VibrationOn() const { return isVibrationOn; }

 private:
  void PlayToggle();

  bool isMusicOn = false;
  bool isSoundOn = false;
  bool isVibrationOn = false;
};

}  // namespace game
