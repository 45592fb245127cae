// Settings_Panel: first-run values, the switches and their images. The toggle click is played after
// the new value is stored and before it is applied, so switching sound off still clicks.
#include "game/ui/settings_panel.h"

#include "engine/core/log.h"
#include "game/core/pp.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {
void Enable(const sr::Ref<sr::Image>& image, bool on) {
  if (sr::Image* i = image.Get()) i->SetEnabled(on);
}
}  // namespace

void Settings_Panel::Awake() {
  // A music counter of 0 alone marks a first run; all three counters then become 1, which is odd
  // and so means on. This has to precede CheckStartingState, which would otherwise copy the zeros
  // as off.
  if (PP::PlayerMusicState() == 0) {
    PP::SetPlayerMusicState(1);
    PP::SetPlayerSoundState(1);
    PP::SetPlayerVibrationState(1);
  }
  CheckStartingState();
  TurnMusicOnOff();
  TurnSoundOnOff();
  TurnVibrationOnOff();
}

void Settings_Panel::CheckStartingState() {
  isMusicOn = PP::IsOn(PP::PlayerMusicState());
  isSoundOn = PP::IsOn(PP::PlayerSoundState());
  isVibrationOn = PP::IsOn(PP::PlayerVibrationState());
}

// Works from isMusicOn, not from the store, so the flag must be refreshed first. The images follow
// it even when no sound manager is registered.
void Settings_Panel::TurnMusicOnOff() {
  isMusicOn ? TurnOn(0) : TurnOff(0);
  if (Sound_Manager* sm = Sound_Manager::instance) sm->TurnMusicOn(isMusicOn);
}

void Settings_Panel::TurnSoundOnOff() {
  isSoundOn ? TurnOn(1) : TurnOff(1);
  if (Sound_Manager* sm = Sound_Manager::instance) sm->TurnSoundOn(isSoundOn);
}

void Settings_Panel::TurnVibrationOnOff() { isVibrationOn ? TurnOn(2) : TurnOff(2); }

// Number indexes ToggleImages, so 0 to 2 are accepted and anything else is ignored.
void Settings_Panel::TurnOn(int Number) {
  if (Number < 0 || Number >= static_cast<int>(ToggleImages.size())) return;
  const Pics& p = ToggleImages[static_cast<std::size_t>(Number)];
  Enable(p.ImageBackOn, true);
  Enable(p.ImageHandleOn, true);
  Enable(p.ImageHandleOff, false);
}

void Settings_Panel::TurnOff(int Number) {
  if (Number < 0 || Number >= static_cast<int>(ToggleImages.size())) return;
  const Pics& p = ToggleImages[static_cast<std::size_t>(Number)];
  Enable(p.ImageBackOn, false);
  Enable(p.ImageHandleOn, false);
  Enable(p.ImageHandleOff, true);
}

void Settings_Panel::PlayToggle() {
  if (Sound_Manager* sm = Sound_Manager::instance) sm->PlayOneShot(sm->ToggleAudio, 1.0f);
}

void Settings_Panel::SwitchMusic() {
  const int before = PP::PlayerMusicState();
  sr::Log::Info("Music Switched {}", before);
  // From a stored 1 the switch gives 2, which is even and so off; the next gives 3, on again.
  PP::SetPlayerMusicState(PP::Switched(before));
  PlayToggle();
  isMusicOn = PP::IsOn(PP::PlayerMusicState());
  TurnMusicOnOff();
}

void Settings_Panel::SwitchSound() {
  const int before = PP::PlayerSoundState();
  sr::Log::Info("Sound Switched {}", before);
  PP::SetPlayerSoundState(PP::Switched(before));
  // Must stay ahead of TurnSoundOnOff, since the click uses the effect source which that call may
  // disable.
  PlayToggle();
  isSoundOn = PP::IsOn(PP::PlayerSoundState());
  TurnSoundOnOff();
}

void Settings_Panel::SwitchVibration() {
  PP::SetPlayerVibrationState(PP::Switched(PP::PlayerVibrationState()));
  // Logs the counter after the switch, while the music and sound lines log the value before it.
  sr::Log::Info("Vibration Switched {}", PP::PlayerVibrationState());
  PlayToggle();
  isVibrationOn = PP::IsOn(PP::PlayerVibrationState());
  // Only the images need updating here, because HapticPulse reads the stored counter itself.
  TurnVibrationOnOff();
}

}  // namespace game
