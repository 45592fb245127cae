// BreakLogic: a breakable block. Its health comes from the level's wall table (Level assigns it
// before the first frame); bullets wear it down, and at 0.1 or less it breaks: the reward slides
// into place and its motions play, the break effects play, the look and the collider go. The squad touching a block that
// still stands ends the level as passed.
// Guarantees: a broken block stops no bullet and can no longer be touched; the label keeps the last
// value it showed and is hidden with the block; a block without a label of its own clones the level's label template once.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/text.h"

namespace sr {
class Collider;
}

namespace game {

class BreakLogic : public sr::Component {
 public:
  static constexpr float DownHealth = 0.1f;
  static constexpr float MoneySlideSeconds = 0.2f;
  // The template's hit feedback: every tween with this id on the block restarts on each hit.
  static constexpr const char* HitTweenId = "Hit";

  // Set on the template.
  sr::Ref<sr::Transform> Money;  // the reward, moved to its parent's origin on the break
  sr::Ref<sr::GameObject> Visual;
  std::vector<sr::Ref<sr::GameObject>> particle_Systems;

  float Health = 0.0f;  // assigned by the level

  void Start() override;
  void OnTriggerEnter(sr::Collider& other) override;

  // Shows the health, or breaks the block when it is down to 0.1 or less.
  void CheckHealth();

  bool IsBroken() const { return broken_; }
  sr::Text* text() const { return Text.Get(); }

 private:
  void FindText();
  void Break();

  sr::Ref<sr::Text> Text;
  std::vector<sr::Ref<sr::TweenAnimation>> hitTweens_;
  bool broken_ = false;
};

}  // namespace game
