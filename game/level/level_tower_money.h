// Level_Tower_Money: a money tower on the path with a cash reward on top. Its health is drawn from a
// band that rises with the level number and sets its height (one third, two thirds or all of the
// body); bullets shrink it in proportion to the health lost; at 0.1 or less it collapses and drops
// the reward, which only then can be picked up. A squad insect walking into it is lost; the squad
// itself is pushed back once.
// Guarantees: each tower sizes its own copy of its band's material, so no tower changes another's
// texture; missing template parts are skipped, never dereferenced; the collapse runs once.
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"

namespace sr {
class Collider;
}

namespace game {

class Level_Tower_Money : public sr::Component {
 public:
  // One band of health per stretch of level numbers.
  struct Band {
    int lowerBound;  // health drawn from [lowerBound, upperBound)
    int upperBound;
  };
  static constexpr int BandCount = 5;
  // Levels below threshold i use band i; from the last threshold on, the last band.
  static constexpr std::array<int, BandCount - 1> BandThresholds{5, 10, 15, 20};
  static constexpr std::array<Band, BandCount> Bands{{{2, 5}, {5, 8}, {8, 11}, {11, 14}, {14, 17}}};
  static constexpr float DownHealth = 0.1f;
  static constexpr float SizeSeconds = 0.2f;
  static constexpr float HeightSteps = 12.0f;  // a = (s + 1) * 4 twelfths of the full height

  // Set on the template.
  sr::Ref<sr::GameObject> Visual;
  sr::Ref<sr::Transform> Money_Model;
  sr::Ref<sr::Transform> Tower_Model;
  sr::Ref<sr::Transform> Tower_Model_Top;
  std::vector<sr::Ref<sr::GameObject>> particle_Systems;
  std::array<sr::MaterialPtr, BandCount> materials;

  float Health = 0.0f;

  void Start() override;
  void OnTriggerEnter(sr::Collider& other) override;

  // Draws the health for the stored level number and sizes the tower to it.
  void Set_Health();
  // Shows the health, or collapses the tower when it is down.
  void CheckHealth();

  // The band a level number falls in (0..4).
  static int BandFor(int levelNumber);

  // Read-outs for tests and tools.
  float startingHealth() const { return totalHealth; }
  float initialSize() const { return InitialSize; }
  float laterTilingY() const { return Later_Tiling_Y; }
  bool collapsed() const { return collapsed_; }
  bool hasKnockedBack() const { return IsCollided; }
  sr::Text* label() const { return Text.Get(); }

 private:
  void SizeTower(int step);
  void Shrink();
  void Collapse();
  void SetParticles(bool on);
  void PutRewardOnTop();
  void TakeInsect(sr::GameObject& insect);

  sr::Ref<sr::Text> Text;
  sr::Ref<sr::MeshRenderer> MeshRenderer;
  sr::Ref<sr::BoxCollider> BoxCollider;
  float totalHealth = 0.0f;
  float InitialSize = 0.0f;
  float Initial_Tiling_Y = 0.0f;
  float Later_Tiling_Y = 0.0f;
  bool IsCollided = false;
  bool collapsed_ = false;
};

}  // namespace game
