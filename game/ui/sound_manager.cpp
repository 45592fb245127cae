// A second manager arriving while one is registered is the one that goes: the registered manager
// keeps its sources and clips, so the game never ends up with no sound at all.
#include "game/ui/sound_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace game {

void Sound_Manager::Awake() {
  if (instance && instance != this) {
    sr::Log::Error("Sound_Manager: a second manager was created; keeping the first");
    runtime().Destroy(this);
    return;
  }
  instance = this;
}

void Sound_Manager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Sound_Manager::PlayOneShot(const sr::AudioClipPtr& clip, float volume) {
  if (!clip) return;
  if (sr::AudioSource* source = effectSource.Get()) source->PlayOneShot(clip, volume);
}

void Sound_Manager::PlayButtonClickSound() {
  if (ButtonPressed) PlayOneShot(ButtonPressed, 1.0f);
}

void Sound_Manager::TurnMusicOn(bool on) {
  if (sr::AudioSource* s = bgSoundSource.Get()) s->SetEnabled(on);
}

void Sound_Manager::TurnSoundOn(bool on) {
  if (sr::AudioSource* s = effectSource.Get()) s->SetEnabled(on);
}

}  // namespace game
