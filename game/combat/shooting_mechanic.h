// Shooting_Mechanic: the squad's automatic fire. While a mission runs and the cooldown has elapsed,
// every shoot point among the squad's active descendants releases one bullet per volley; the next
// volley waits 5 / Shoot_FireRate seconds of real time. Power, range and fire rate start from the
// upgrade table at the stored upgrade levels and are changed during a run by gates and upgrades.
// Guarantees: a bullet never carries a power or range of zero or below, and the cooldown never
// divides by zero (values at or below zero are reloaded from the table before any volley and every
// 0.1 s of game time); range is capped at 4.3 when a volley is fired; a stored level outside the
// table reads its nearest row with one error line; a volley allocates nothing.
#pragma once

#include <glm/vec3.hpp>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/combat/shoot_point.h"
#include "game/core/execution_order.h"
#include "game/data/upgrade_data.h"

namespace game {

class Shooting_Mechanic : public sr::Component {
 public:
  inline static Shooting_Mechanic* instance = nullptr;

  // The largest range a bullet is ever given.
  static constexpr float RangeCap = 4.3f;

  // Set on the component: the upgrade table.
  const game::Upgrade_Data* Upgrade_Data = nullptr;

  float Shoot_FireRate = 0.5f;  // volleys per 5 seconds
  float Shoot_Range = 1.0f;     // handed to each bullet, capped at RangeCap when a volley is fired
  float Shoot_Power = 1.0f;     // handed to each bullet
  bool IsMissionStarted = false;
  // The cooldown has elapsed and firing is not held (the squad holds it in a merge area).
  bool canShoot = true;
  // Where bullets leave, in this order. Others may append (the pet); UpdateShootPoints rebuilds it.
  std::vector<sr::Ref<Shoot_Point>> shootPoints;

  int ExecutionOrder() const override { return order::Shooting_Mechanic; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Every Shoot_Point on this object and its active descendants, depth first.
  void UpdateShootPoints();
  void Set_CanShoot(bool value) { canShoot = value; }
  bool IsInGameplay() const { return IsMissionStarted; }
  // Loads the three live values from the table at the stored upgrade levels.
  void INIT();
  // Reloads, from the table, each live value that is zero or below.
  void CheckValues();

  // Event handlers (subscribed in Start, in this order).
  void OnMissionStart();
  void OnMissionFail();
  void OnMissionPass();
  void OnNewSkin();
  void OnEnterMergeArea(glm::vec3 position);
  void OnExitMergeArea();

 private:
  const game::Upgrade_Data& Table();
  float FireRateFromTable();
  float PowerFromTable();
  float RangeFromTable();
  void Fire();

  game::Upgrade_Data fallbackTable_;  // used only when no table was set on the component
};

}  // namespace game
