// Shooting_Mechanic: subscriptions, the value repairs and the volley.
// The cooldown is a delayed call on the real clock, so the rate of fire does not follow the game's
// time scale; the value check repeats on game time. Both are owned by this component and die with it.
#include "game/combat/shooting_mechanic.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/combat/bullet.h"
#include "game/combat/bullet_pooler.h"
#include "game/core/game_controller.h"
#include "game/core/global_events.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"
#include "game/ui/sound_manager.h"

namespace game {

void Shooting_Mechanic::Awake() { instance = this; }

void Shooting_Mechanic::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Shooting_Mechanic::Start() {
  // Owned handlers: the squad can be destroyed while the controller and the hub live on.
  if (Game_Controller* gc = Game_Controller::Instance) {
    gc->OnMissionStart.Add(this, [this] { OnMissionStart(); });
    gc->OnMissionFail.Add(this, [this] { OnMissionFail(); });
    gc->OnMissionPass.Add(this, [this] { OnMissionPass(); });
    gc->OnNewSkin.Add(this, [this] { OnNewSkin(); });
  }
  Global_Events* hub = Reference_Manager::instance ? Reference_Manager::instance->Global_Events.Get() : nullptr;
  if (hub) {
    hub->OnNewSpiderAdded.Add(this, [this] { UpdateShootPoints(); });
    hub->OnEnterMergeArea.Add(this, [this](glm::vec3 position) { OnEnterMergeArea(position); });
    hub->OnExitMergeArea.Add(this, [this] { OnExitMergeArea(); });
    hub->OnCharacterUpgrade.Add(this, [this] { INIT(); });
  }
  runtime().timers().RepeatingCall(0.1f, 0.1f, [this] { CheckValues(); }, this);
  INIT();
  UpdateShootPoints();
}

const game::Upgrade_Data& Shooting_Mechanic::Table() {
  if (Upgrade_Data) return *Upgrade_Data;
  if (fallbackTable_.UpgradeData.empty()) {
    sr::Log::Error("Shooting_Mechanic: no upgrade table is set; using the built-in table");
    fallbackTable_ = game::Upgrade_Data::BuiltIn();
  }
  return fallbackTable_;
}

// The table clamps a stored level outside it to its nearest row and says so once per column.
float Shooting_Mechanic::FireRateFromTable() { return Table().Firerate(PP::CurrentFirerateLevel()); }
float Shooting_Mechanic::PowerFromTable() { return Table().Power(PP::CurrentPowerLevel()); }
float Shooting_Mechanic::RangeFromTable() { return Table().Range(PP::CurrentRangeLevel()); }

void Shooting_Mechanic::INIT() {
  Shoot_FireRate = FireRateFromTable();
  Shoot_Power = PowerFromTable();
  Shoot_Range = RangeFromTable();
}

void Shooting_Mechanic::CheckValues() {
  if (Shoot_FireRate <= 0.0f) Shoot_FireRate = FireRateFromTable();
  if (Shoot_Power <= 0.0f) Shoot_Power = PowerFromTable();
  if (Shoot_Range <= 0.0f) Shoot_Range = RangeFromTable();
}

void Shooting_Mechanic::UpdateShootPoints() {
  shootPoints.clear();
  gameObject().ForEachInChildren<Shoot_Point>([this](Shoot_Point& point) { shootPoints.emplace_back(&point); });
}

void Shooting_Mechanic::Update() {
  CheckValues();
  if (!IsMissionStarted || !canShoot) return;
  canShoot = false;
  Fire();
  runtime().timers().DelayedCall(5.0f / Shoot_FireRate, [this] { canShoot = true; }, this);
}

void Shooting_Mechanic::Fire() {
  Bullet_Pooler* pool = Bullet_Pooler::instance;
  for (const sr::Ref<Shoot_Point>& ref : shootPoints) {
    Shoot_Point* point = ref.Get();
    if (!point) continue;  // its insect was destroyed since the last rebuild
    Bullet* bullet = nullptr;
    sr::GameObject* object = pool ? pool->GetBullet(bullet) : nullptr;
    if (!object || !bullet) continue;
    object->transform().SetPosition(point->transform().position());
    object->transform().SetRotation(point->transform().rotation());
    bullet->Power = Shoot_Power;
    if (Shoot_Range >= RangeCap) Shoot_Range = RangeCap;
    bullet->Range = Shoot_Range;
    if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->Shoot_Sound, 0.8f);
    object->SetActive(true);
  }
}

void Shooting_Mechanic::OnMissionStart() { IsMissionStarted = true; }

void Shooting_Mechanic::OnMissionFail() {
  IsMissionStarted = false;
  canShoot = false;
}

void Shooting_Mechanic::OnMissionPass() {
  IsMissionStarted = false;
  canShoot = false;
}

void Shooting_Mechanic::OnNewSkin() {
  IsMissionStarted = false;
  canShoot = false;
}

void Shooting_Mechanic::OnEnterMergeArea(glm::vec3) {
  IsMissionStarted = false;
  canShoot = false;
}

void Shooting_Mechanic::OnExitMergeArea() {
  IsMissionStarted = true;
  canShoot = true;
}

}  // namespace game
