// The search for an idle clone starts after the last one handed out, so in steady use it succeeds
// at its first step and nothing is allocated.
#include "game/combat/effect_pool.h"

#include "engine/core/runtime.h"
#include "engine/tween/tween_animation.h"

namespace game {

void EffectPool::Fill(sr::Runtime& runtime, const std::string& templ, sr::Transform* parent, int count,
                      std::string_view who, std::string_view consequence) {
  entries_.clear();
  templ_ = templ;
  who_ = who;
  consequence_ = consequence;
  next_ = 0;
  filled_ = true;
  missing_ = false;
  if (count < 1) return;
  entries_.reserve(static_cast<std::size_t>(count) * 2);
  Reserve(runtime, static_cast<std::size_t>(count), parent);
}

void EffectPool::Reserve(sr::Runtime& runtime, std::size_t count, sr::Transform* parent) {
  while (entries_.size() < count)
    if (!MakeClone(runtime, parent)) return;
}

sr::GameObject* EffectPool::MakeClone(sr::Runtime& runtime, sr::Transform* parent) {
  if (templ_.empty() || missing_) return nullptr;  // no such effect in this scene
  sr::GameObject* clone = runtime.TryInstantiate(templ_, parent, who_, consequence_);
  if (!clone) {
    missing_ = true;
    return nullptr;
  }
  Park(*clone);
  entries_.emplace_back(clone);
  return clone;
}

void EffectPool::Park(sr::GameObject& clone) {
  clone.SetActive(false);
  clone.ForEachInChildren<sr::TweenAnimation>(
      [](sr::TweenAnimation& animation) {
        if (animation.autoplay) animation.Kill();
      },
      true);
}

sr::GameObject* EffectPool::Take(sr::Runtime& runtime, sr::Transform* parent) {
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = (next_ + i) % n;
    sr::GameObject* e = entries_[k].Get();
    if (e && !e->activeSelf()) {
      next_ = (k + 1) % n;
      return e;
    }
  }
  sr::GameObject* clone = MakeClone(runtime, parent);
  if (clone) next_ = n;  // the new clone's own place: the next search wraps round from it
  return clone;
}

}  // namespace game
