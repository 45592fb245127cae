// TweenAnimation: each preset is one tween from the rest pose; cycles are yoyo loops, so a pulse or
// bob always comes back to rest, and a spin is an angle tween (LocalSpin) so it can go all the way round.
#include "engine/tween/tween_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/tween/tweens.h"

namespace sr {

void TweenAnimation::Awake() { CaptureRest(); }

void TweenAnimation::CaptureRest() {
  restPosition_ = transform().localPosition;
  restRotation_ = transform().localRotation;
  restScale_ = transform().localScale;
  restCaptured_ = true;
}

void TweenAnimation::OnEnable() {
  if (autoplay) {
    Restart();
  } else if (resumeOnEnable_) {
    tween_.Play();
  }
  resumeOnEnable_ = false;
}

void TweenAnimation::OnDisable() {
  resumeOnEnable_ = tween_.IsPlaying();
  tween_.Pause();
}

void TweenAnimation::ResetPose() {
  Transform& t = transform();
  switch (preset) {
    case TweenPreset::Punch:
    case TweenPreset::Pulse:
    case TweenPreset::ScaleTo: t.SetLocalScale(restScale_); break;
    case TweenPreset::Spin: t.SetLocalRotation(restRotation_); break;
    case TweenPreset::Bob:
    case TweenPreset::MoveTo: t.SetLocalPosition(restPosition_); break;
  }
}

void TweenAnimation::StartMotion() {
  Tweens& tweens = runtime().GetOrAddSystem<Tweens>();
  Transform& t = transform();
  const int cycles = loops < 0 ? -1 : 2 * loops;
  switch (preset) {
    case TweenPreset::Punch:
      tween_ = tweens.Scale(t, restScale_ + value, duration * 0.5f, this).SetLoops(2, LoopType::Yoyo);
      break;
    case TweenPreset::Pulse:
      tween_ = tweens.Scale(t, restScale_ + value, duration, this).SetLoops(cycles, LoopType::Yoyo);
      break;
    case TweenPreset::Bob:
      tween_ = tweens.LocalPosition(t, restPosition_ + value, duration, this).SetLoops(cycles, LoopType::Yoyo);
      break;
    case TweenPreset::MoveTo: tween_ = tweens.LocalPosition(t, value, duration, this); break;
    case TweenPreset::ScaleTo: tween_ = tweens.Scale(t, value, duration, this); break;
    case TweenPreset::Spin: {
      const glm::vec3 axis = glm::length(value) > 1e-6f ? glm::normalize(value) : glm::vec3(0, 1, 0);
      tween_ = tweens.LocalSpin(t, restRotation_, axis, 360.0f, duration, this)
                   .SetLoops(loops, LoopType::Restart)
                   .SetEase(Ease::Linear);
      break;
    }
  }
  if (preset != TweenPreset::Spin) tween_.SetEase(ease);
  tween_.SetUpdate(realClock);
}

void TweenAnimation::Restart() {
  if (!restCaptured_) CaptureRest();  // played from code before its object ever woke
  tween_.Kill();
  ResetPose();
  StartMotion();
}

void TweenAnimation::Play() {
  if (tween_.IsActive())
    tween_.Play();
  else
    Restart();
}

void TweenAnimation::Pause() {
  tween_.Pause();
  resumeOnEnable_ = false;
}

void TweenAnimation::Kill() {
  tween_.Kill();
  resumeOnEnable_ = false;
}

int TweenAnimation::Restart(GameObject& root, std::string_view id) {
  // Walked in place rather than collected into a list: a hit restarts its feedback every time, and
  // that must not allocate. A restart touches tweens only, never the hierarchy being walked.
  if (!root.activeInHierarchy()) return 0;
  int count = 0;
  for (const auto& c : root.components())
    if (auto* a = dynamic_cast<TweenAnimation*>(c.get()); a && a->id == id && a->isActiveAndEnabled()) {
      a->Restart();
      ++count;
    }
  for (Transform* child : root.transform().children()) count += Restart(child->gameObject(), id);
  return count;
}

int TweenAnimation::PauseAll(Runtime& runtime, std::string_view id) {
  int count = 0;
  for (TweenAnimation* a : runtime.FindObjectsOfType<TweenAnimation>(true))
    if (a->id == id) {
      a->Pause();
      ++count;
    }
  return count;
}

}  // namespace sr
