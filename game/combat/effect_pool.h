// EffectPool: clones of one effect template made ahead and handed out in turn, so a burst shown on
// every hit or pickup costs no clone once the pool is warm.
// Guarantees: a clone is idle while its own object is switched off (an effect switches itself off
// when it is done); Take returns the next idle clone after the last one handed out, and clones the
// first entry once more only when every clone is busy; an empty pool (no template, or one that is
// not registered: one error line at Fill) hands out nothing. Clones live as long as their scene.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace sr {
class Runtime;
class Transform;
}  // namespace sr

namespace game {

class EffectPool {
 public:
  // Makes `count` switched-off clones of `templ` under `parent` (null: the scene root). An empty
  // name leaves the pool empty; a missing template too, with one error line naming `who`.
  void Fill(sr::Runtime& runtime, const std::string& templ, sr::Transform* parent, int count, std::string_view who,
            std::string_view consequence);
  // The next idle clone (still switched off), a new one under `parent` when all are busy, or null.
  sr::GameObject* Take(sr::Runtime& runtime, sr::Transform* parent);

  bool filled() const { return filled_; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<sr::Ref<sr::GameObject>> entries_;
  std::size_t next_ = 0;
  bool filled_ = false;
};

}  // namespace game
