// The search for an idle clone starts after the last one handed out, so in steady use it succeeds
// at its first step and nothing is allocated.
#include "game/combat/effect_pool.h"

#include "engine/core/runtime.h"

namespace game {

void EffectPool::Fill(sr::Runtime& runtime, const std::string& templ, sr::Transform* parent, int count,
                      std::string_view who, std::string_view consequence) {
  entries_.clear();
  next_ = 0;
  filled_ = true;
  if (templ.empty() || count < 1) return;  // no effect of this kind in this scene
  entries_.reserve(static_cast<std::size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    sr::GameObject* clone = runtime.TryInstantiate(templ, parent, who, consequence);
    if (!clone) return;
    clone->SetActive(false);
    entries_.emplace_back(clone);
  }
}

sr::GameObject* EffectPool::Take(sr::Runtime& runtime, sr::Transform* parent) {
  const std::size_t n = entries_.size();
  if (n == 0) return nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = (next_ + i) % n;
    sr::GameObject* e = entries_[k].Get();
    if (e && !e->activeSelf()) {
      next_ = (k + 1) % n;
      return e;
    }
  }
  sr::GameObject* first = entries_.front().Get();
  if (!first) return nullptr;
  sr::GameObject& clone = runtime.Instantiate(*first, parent);
  clone.SetActive(false);
  entries_.emplace_back(&clone);
  next_ = n;
  return &clone;
}

}  // namespace game
