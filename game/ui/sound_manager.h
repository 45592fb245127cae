// Sound_Manager: the game's two audio sources (music and effects) and every effect clip.
// Guarantees: every one-shot of the game goes through PlayOneShot on the effect source, overlapping,
// nothing queued or cut; a clip that is not set is skipped silently; a disabled effect source (sound
// switched off) plays nothing. One manager is registered per scene.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/execution_order.h"

namespace game {

class Sound_Manager : public sr::Component {
 public:
  inline static Sound_Manager* instance = nullptr;

  // Set in the scene.
  sr::Ref<sr::AudioSource> bgSoundSource;
  sr::Ref<sr::AudioSource> effectSource;
  sr::AudioClipPtr MissionPass, MissionFail, New_Skin_Unlocked, ToggleAudio, ButtonPressed, Shoot_Sound,
      Hit_Effect_Sound, Spider_Death, Wall_Smash, MoneyCollect, Hurt, Upgrade, GridPlacing, PositiveGate,
      NegativeGate;

  int ExecutionOrder() const override { return order::Sound_Manager; }
  void Awake() override;
  void OnDestroy() override;

  void PlayOneShot(const sr::AudioClipPtr& clip, float volume);
  void PlayButtonClickSound();
  void TurnMusicOn(bool on);
  void TurnSoundOn(bool on);
};

}  // namespace game
