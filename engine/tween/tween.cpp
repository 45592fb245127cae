// Tween handle: every call looks its record up by index and generation first, so a handle to a
// finished, killed or orphaned tween is harmless.
#include "engine/tween/tween.h"

#include "engine/tween/tweens.h"

namespace sr {

// Setters write straight into the tween's record and return the same handle for chaining. Kill,
// Complete, Pause and Play go through Tweens instead, which must also keep the marks in its step
// order matching the record. A default handle has no system, so each call tests that before the
// lookup.
Tween Tween::SetEase(Ease ease) const {
  if (auto* r = system_ ? system_->Find(index_, generation_) : nullptr) r->ease = ease;
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
  if (auto* r = system_ ? system_->Find(index_, generation_) : nullptr) {
    // Normalises the count: -5 is stored as -1 (endless), and 0 as 1.
    r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    r->loopType = type;
  }
  return *this;
}

Tween Tween::SetUpdate(bool realClock) const {
  if (auto* r = system_ ? system_->Find(index_, generation_) : nullptr) r->realClock = realClock;
  return *this;
}

Tween Tween::SetRelative(bool relative) const {
  // The first step works out the end value from this flag, so a later change would have no effect.
  if (auto* r = system_ ? system_->Find(index_, generation_) : nullptr)
    if (!r->started) r->relative = relative;
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
  if (auto* r = system_ ? system_->Find(index_, generation_) : nullptr) r->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill() const {
  if (system_) system_->Free(index_, generation_);
}

void Tween::Complete() const {
  // The completion callback runs inside this call, before it returns.
  if (system_) system_->Complete(index_, generation_);
}

void Tween::Pause() const {
  if (system_) system_->SetPaused(index_, generation_, true);
}

void Tween::Play() const {
  if (system_) system_->SetPaused(index_, generation_, false);
}

bool Tween::IsActive() const {
  const Tweens* s = system_;
  const auto* r = s ? s->Find(index_, generation_) : nullptr;
  // A record can outlast its owner or target until a step frees it, so finding it is not enough.
  return r && s->Alive(*r);
}

bool Tween::IsPlaying() const {
  const Tweens* s = system_;
  const auto* r = s ? s->Find(index_, generation_) : nullptr;
  return r && s->Alive(*r) && !r->paused;
}

int Tween::CompletedLoops() const {
  const Tweens* s = system_;
  const auto* r = s ? s->Find(index_, generation_) : nullptr;
  return r ? r->loopsDone : 0;
}

float Tween::Elapsed() const {
  const Tweens* s = system_;
  const auto* r = s ? s->Find(index_, generation_) : nullptr;
  return r ? static_cast<float>(r->elapsed) : 0.0f;
}

}  // namespace sr
