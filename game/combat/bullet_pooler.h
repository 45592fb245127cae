// Bullet_Pooler: the scene's bullets. Clones PoolSize bullets under its own object before the first
// frame, tinted in the colour of the player's skin, and hands out an idle one (inactive in the
// hierarchy) per request, searching from just after the last one handed out.
// Guarantees: bullets are never destroyed while the scene lives; when none is idle the pool grows by
// NewBulletCount clones (in the template's own colour) and hands out the first new one; with growth
// off (NewBulletCount < 1) it returns null. In steady firing a request succeeds at its first look and
// allocates nothing.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/execution_order.h"
#include "game/data/color_data_sheet.h"

namespace sr {
class GameObject;
}

namespace game {

class Bullet;

class Bullet_Pooler : public sr::Component {
 public:
  inline static Bullet_Pooler* instance = nullptr;

  int PoolSize = 100;       // bullets cloned before the first frame
  int NewBulletCount = 10;  // bullets added when none is idle
  // Set on the component: the bullet template and the colour sheet (one colour per skin).
  std::string bulletPrefab;
  const game::ColorDataSheet* ColorDataSheet = nullptr;

  int ExecutionOrder() const override { return order::Bullet_Pooler; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // An idle bullet, inactive and placed nowhere in particular, or null. The caller places it,
  // writes Power and Range and activates it; activation starts the flight.
  sr::GameObject* GetBullet();
  // The same, with the bullet's own Bullet component (null if its template has none), found once
  // when the bullet was cloned rather than on every shot.
  sr::GameObject* GetBullet(Bullet*& bullet);

  // Every bullet ever cloned, in creation order.
  std::size_t BulletCount() const { return bullets.size(); }
  sr::GameObject* BulletAt(std::size_t i) const { return bullets[i].Get(); }

 private:
  void AddBullets(int count, bool tinted);
  int FindIdle();  // the index of an idle bullet, or -1

  std::vector<sr::Ref<sr::GameObject>> bullets;
  std::vector<sr::Ref<Bullet>> behaviours_;  // each bullet's Bullet, beside it
  int currentIndex = 0;
  glm::vec4 tint_{1.0f};
  bool hasTint_ = false;
  bool templateReady_ = false;
};

}  // namespace game
