// Wood_Wall: a wooden wall across the road, from the fifth level on (stored level 4) present on a
// coin toss. Bullets wear its health bar down; at 0.1 or less the planks blast apart, the bar goes,
// the passage opens and the wall is gone 5 s later. A standing wall pushes the squad back once.
// Guarantees: on early levels no random number is drawn; the break runs once (the wall's own
// collider is off from then on); the bar shows health x 0.25 on a range the template sizes to the
// wall's starting health; planks hang without gravity until the blast, each flung upwards with a
// random tilt and strength; a wall without a great-grandparent is moved to the scene's root.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"

namespace sr {
class Collider;
}

namespace game {

class Wood_Wall : public sr::Component {
 public:
  static constexpr int LastLevelWithoutWalls = 3;
  static constexpr float BarPerHealth = 0.25f;
  static constexpr float BarTweenSeconds = 0.2f;
  static constexpr double BreakHealth = 0.1;
  static constexpr float GoneAfterSeconds = 5.0f;
  static constexpr float MinBlast = 5.0f, MaxBlast = 15.0f;

  // Set on the template.
  sr::Ref<sr::BoxCollider> BoxCollider_Gate;
  sr::Ref<sr::GameObject> Canvas;
  float health = 4.0f;

  void Start() override;
  void OnTriggerEnter(sr::Collider& other) override;

  // Read-outs for the bot, the tests and tools.
  float Health() const { return health; }
  bool IsBroken() const { return broken_; }
  bool HasPushedBack() const { return IsCollided; }
  sr::Slider* HealthSlider() const { return Health_Slider.Get(); }

 private:
  void CheckHealth();
  void BlastPlanks();

  sr::Ref<sr::Slider> Health_Slider;
  std::vector<sr::Ref<sr::Rigidbody>> Rigidbodies;
  bool IsCollided = false;
  bool broken_ = false;
};

}  // namespace game
