// EffectPool: clones of one template made ahead and handed out in turn, so an effect or pickup shown
// on every hit, kill or pickup costs no clone once the pool is warm.
// Guarantees: a clone is idle while switched off, holding no paused tween; Take hands out the next
// idle one after the last, and clones anew only when all are busy; Reserve makes clones ahead; a
// missing template hands out nothing, said in one error line. Clones live as long as their scene.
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
  // name leaves the pool empty for good; a missing template too, with one error line naming `who`.
  void Fill(sr::Runtime& runtime, const std::string& templ, sr::Transform* parent, int count, std::string_view who,
            std::string_view consequence);
  // Makes switched-off clones under `parent` until the pool holds `count`.
  void Reserve(sr::Runtime& runtime, std::size_t count, sr::Transform* parent);
  // The next idle clone (still switched off), a new one under `parent` when all are busy, or null.
  sr::GameObject* Take(sr::Runtime& runtime, sr::Transform* parent);

  // Switches a clone off to wait in its pool, its self-playing tween animations stopped: the tween
  // system visits every live tween each frame, paused ones too, and such an animation starts afresh
  // from its rest pose when the clone is switched on again, so stopping it changes nothing seen.
  static void Park(sr::GameObject& clone);

  bool filled() const { return filled_; }
  std::size_t size() const { return entries_.size(); }

 private:
  // One more switched-off clone of the template, or null (the template is missing: said once).
  sr::GameObject* MakeClone(sr::Runtime& runtime, sr::Transform* parent);

  std::vector<sr::Ref<sr::GameObject>> entries_;
  std::string templ_;
  std::string who_, consequence_;  // for the one error line of a missing template
  std::size_t next_ = 0;
  bool filled_ = false;
  bool missing_ = false;  // the template is not registered: the pool stays empty
};

}  // namespace game
