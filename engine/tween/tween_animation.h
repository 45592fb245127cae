// TweenAnimation: a tween set up on the template rather than in code: an id, a preset motion and
// whether it plays by itself. Scene code addresses it by id (restart the "Pop" on this gate, pause
// every "Rotate").
// Guarantees: the motion runs from the rest pose read at Awake, so Restart always looks the same;
// with autoplay it (re)starts on every enable; it pauses while disabled and never outlives its
// component. Play resumes a paused motion, or starts it from rest when none is running.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/tween/tween.h"

namespace sr {

enum class TweenPreset {
  Punch,    // scale up by `value` and back to rest, once, within `duration`
  Pulse,    // grow by `value` and shrink back, `loops` times (each cycle lasts 2 * duration)
  Spin,     // turn about the axis `value`, one full turn every `duration` seconds, `loops` turns
  Bob,      // move by the offset `value` and back, `loops` times (each cycle lasts 2 * duration)
  MoveTo,   // local position to `value`, once
  ScaleTo,  // local scale to `value`, once
};

class TweenAnimation : public Component {
 public:
  // Set on the template.
  std::string id;
  TweenPreset preset = TweenPreset::Punch;
  glm::vec3 value{0.2f};
  float duration = 0.3f;
  Ease ease = Ease::OutQuad;  // every preset but Spin, which turns at an even rate
  int loops = -1;             // cycles of Pulse, Spin and Bob; -1 forever. The others play once.
  bool autoplay = true;
  bool realClock = false;

  void Restart();  // back to rest, then play from the start
  void Play();
  void Pause();
  void Kill();  // stops where it is
  bool IsPlaying() const { return tween_.IsPlaying(); }
  bool IsActive() const { return tween_.IsActive(); }
  const Tween& tween() const { return tween_; }

  // Restarts every enabled animation with this id on `root` and its active descendants.
  static int Restart(GameObject& root, std::string_view id);
  // Pauses every animation with this id in the scene, inactive ones included.
  static int PauseAll(Runtime& runtime, std::string_view id);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void CaptureRest();
  void StartMotion();
  void ResetPose();

  Tween tween_;
  glm::vec3 restPosition_{0.0f};
  glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 restScale_{1.0f};
  bool restCaptured_ = false;
  bool resumeOnEnable_ = false;
};

}  // namespace sr
