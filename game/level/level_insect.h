// Level_Insect: an enemy insect on the squad's path. Bullets lower its health, shown above it with
// one decimal; at 0.1 or less it is down: captured while a merge grid is capturing, else it falls
// (when it carries a human figure) or dies at once, dropping cash where the last bullet hit and
// bursting into blood. The squad running into it is pushed back, once per insect.
// Guarantees: every outcome switches the collider off first, so a down insect takes no further hits
// and its outcome runs once; a captured insect is never destroyed here and drops no cash; only the
// squad's own controller is pushed back, single squad insects are ignored.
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

class Level_Human;

class Level_Insect : public sr::Component {
 public:
  static constexpr float DownHealth = 0.1f;
  static constexpr float FallSeconds = 0.3f;
  // The template's hit feedback: every tween with this id on the insect restarts on each hit.
  static constexpr const char* HitTweenId = "Hit";
  // The template's capture animation: the tweens with this id, held back until the insect is
  // captured, then played from their rest pose.
  static constexpr const char* CaptureTweenId = "Capture";

  // Set on the template.
  int Insect_Level = 0;
  float Health = 10.0f;
  sr::Ref<sr::GameObject> Text_Visual;
  sr::Ref<sr::Text> Text_Health;
  sr::Ref<sr::Transform> NetBall_1;
  sr::Ref<sr::Transform> NetBall_2;

  void Start() override;
  void OnTriggerEnter(sr::Collider& other) override;

  float health() const { return Health; }
  float startingHealth() const { return totalHealth; }
  bool isDown() const { return down_; }
  bool hasKnockedBack() const { return IsCollided; }

 private:
  void DeathCheck(sr::Collider& bullet);
  void Capture();
  void Fall(sr::Transform& bullet);
  void Die(sr::Transform& bullet);
  void DropCashAndBleed(sr::Transform& bullet);
  void DisableCollider();

  std::vector<sr::Ref<sr::TweenAnimation>> captureTweens;
  std::vector<sr::Ref<sr::TweenAnimation>> hitTweens_;
  sr::Ref<Level_Human> human_;  // the carried figure, found at start
  sr::Ref<sr::Transform> fallShot_;  // the bullet that felled it, where the drop lands
  float totalHealth = 0.0f;
  bool IsCollided = false;
  bool down_ = false;
};

}  // namespace game
