// Character_Controller: movement, steering, knock-back, composition and the merge-gate melt.
// The squad runs before Shooting_Mechanic in every phase (execution_order.h): on entering a merge
// area the insects switch to idle while the shooter still reads as in the mission, and the shooter's
// own handler then stops it.
#include "game/player/character_controller.h"

#include <climits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/combat/particle_manager.h"
#include "game/core/game_controller.h"
#include "game/core/bonus_level.h"
#include "game/core/global_events.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"
#include "game/data/table_index.h"
#include "game/player/change_states.h"
#include "game/ui/sound_manager.h"

#include "game/combat/shooting_mechanic.h"

namespace game {

namespace {

// The squad's few touches on the shooter. Without a shooter in the scene (a set-up fault, or a test
// scene without combat) they do nothing, and the shooter's state reads as "not in the mission".
bool ShooterInMission() { return Shooting_Mechanic::instance && Shooting_Mechanic::instance->IsMissionStarted; }
void ShooterSetInMission(bool on) {
  if (Shooting_Mechanic::instance) Shooting_Mechanic::instance->IsMissionStarted = on;
}
void ShooterSetCanShoot(bool on) {
  if (Shooting_Mechanic::instance) Shooting_Mechanic::instance->canShoot = on;
}
void ShooterMultiply(int factor) {
  if (!Shooting_Mechanic::instance) return;
  Shooting_Mechanic::instance->Shoot_Power *= static_cast<float>(factor);
  Shooting_Mechanic::instance->Shoot_FireRate *= static_cast<float>(factor);
}
void ShooterUpdateShootPoints() {
  if (Shooting_Mechanic::instance) Shooting_Mechanic::instance->UpdateShootPoints();
}

}  // namespace

void Character_Controller::Awake() {
  instance = this;
  input_ = &runtime().GetOrAddSystem<sr::Input>();
  Initialize();
}

void Character_Controller::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Character_Controller::Initialize() {
  if (Levels_Transform) Levels_Ref = Levels_Transform->gameObject().GetComponent<game::Levels_Ref>();
  PlaceLeader();
  GetAnimators();
  SetUpPath();
}

void Character_Controller::PlaceLeader() {
  if (!Levels_Ref || !Visual_Transform) return;
  const std::vector<std::string>* table = nullptr;
  int row = -1;
  if (IsBonusLevel(PP::CurrentLevelNumber())) {
    table = &Levels_Ref->Insects_For_Player_BonusLevel;
    row = TableIndex(0, table->size(), "Bonus leader");
  } else {
    table = &Levels_Ref->Insects_For_Player;
    const int offset = game::Levels_Ref::LeaderRowOffset;
    const int skin = PP::CurrentSpider();
    if (table->size() > static_cast<std::size_t>(offset)) {
      // Clamp the skin itself, so the error line names the stored value and the row is a leader's.
      row = TableIndex(skin, table->size() - offset, "Skin") + offset;
    } else {
      row = TableIndex(skin > INT_MAX - offset ? INT_MAX : skin + offset, table->size(), "Leader row for skin");
    }
  }
  if (row < 0) return;
  const std::string& name = (*table)[static_cast<std::size_t>(row)];
  sr::GameObject* clone =
      runtime().TryInstantiate(name, Visual_Transform.Get(), "Character_Controller", "the squad has no leader");
  if (!clone) return;
  if (auto* collider = clone->GetComponent<sr::Collider>()) collider->SetEnabled(false);
  leader_ = clone;
}

void Character_Controller::SetUpPath() {
  if (Parent_Transform) PathMover = Parent_Transform->gameObject().GetComponent<sr::PathMover>();
  if (Levels_Transform) pathManager = Levels_Transform->gameObject().GetComponentInChildren<PathManager>(true);
  if (!PathMover) return;
  if (pathManager) PathMover->SetPath(pathManager->GetPath());
  PathMover->SetSpeed(CharacterSpeed);
}

void Character_Controller::Start() {
  GeneratedCharacters = 0;
  if (Game_Controller* gc = Game_Controller::Instance) {
    gc->OnHome.Add(this, [this] { OnHome(); });
    gc->OnMissionStart.Add(this, [this] { OnMissionStart(); });
    gc->OnMissionFail.Add(this, [this] { OnMissionFail(); });
    gc->OnMissionPass.Add(this, [this] { OnMissionPass(); });
    gc->OnNewSkin.Add(this, [this] { OnNewSkin(); });
  }
  if (Reference_Manager::instance && Reference_Manager::instance->Global_Events) {
    Global_Events& hub = *Reference_Manager::instance->Global_Events;
    hub.OnNewSpiderAdded.Add(this, [this] { GetAnimators(); });
    hub.OnEnterMergeArea.Add(this, [this](glm::vec3 p) { OnEnterMergeArea(p); });
    hub.OnExitMergeArea.Add(this, [this] { OnExitMergeArea(); });
    hub.OnEnterMergeGate.Add(this, [this] { OnEnterMergeGate(); });
  }
}

// --- Steering --------------------------------------------------------------------------------------

float Character_Controller::ReadSteering() const {
  if (!input_) return 0.0f;
  if (input_->touchCount() > 0) {
    const sr::Touch& touch = input_->GetTouch(0);
    // A finger that began on a widget belongs to the UI (the Play button): it never steers.
    if (touch.overUI) return 0.0f;
    const float width = static_cast<float>(input_->screenSize().x);
    if (width <= 0.0f) return 0.0f;
    return touch.deltaPosition.x / (width * 0.01f);
  }
  return input_->horizontalAxis();
}

void Character_Controller::Update() {
  if (!canControl) return;
  const float h = -ReadSteering();
  sr::Transform& t = transform();
  glm::vec3 p = t.position();
  p.x += inputSpeed * h * time().deltaTime;
  if (p.x < minClampX)
    p.x = minClampX;
  else if (p.x > maxClampX)
    p.x = maxClampX;
  // Placed once, already clamped: what placing it first unclamped would leave behind is the same.
  t.SetPosition(p);
}

void Character_Controller::ChangeInputSpeed(sr::InputField& field) {
  if (const auto v = ParseFieldInt(field.text())) inputSpeed = static_cast<float>(*v);
}

// --- Animators -------------------------------------------------------------------------------------

void Character_Controller::GetAnimators() {
  currentAnimators.clear();
  gameObject().ForEachInChildren<sr::Animator>([this](sr::Animator& a) { currentAnimators.emplace_back(&a); }, true);
}

void Character_Controller::SetAnimatorTrigger(std::string_view trigger) {
  for (const auto& a : currentAnimators)
    if (a) a->SetTrigger(trigger);
}

void Character_Controller::PlayAnimators() {
  GetAnimators();
  if (IsMissionStarted) SetAnimatorTrigger("Walk");
}

void Character_Controller::StopAnimators() {
  if (ShooterInMission()) SetAnimatorTrigger("Idle");
}

// --- Knock-back ------------------------------------------------------------------------------------

void Character_Controller::KnockBackCharacter() {
  canControl = false;
  if (PathMover) PathMover->SetSpeed(KnockBackSpeed);
  // Never cancelled: whatever happens in between, speed and control come back on the real clock.
  runtime().timers().DelayedCall(
      KnockBackSeconds,
      [this] {
        if (PathMover) PathMover->SetSpeed(CharacterSpeed);
        canControl = true;
      },
      this);
}

// --- Game states -----------------------------------------------------------------------------------

void Character_Controller::OnHome() {
  if (!Parent_Transform || !pathManager) return;
  Parent_Transform->SetPosition(pathManager->FirstWaypoint());
  ResetSweeps();
}

void Character_Controller::OnMissionStart() {
  IsMissionStarted = true;
  canControl = true;
  if (PathMover) PathMover->StartMoving();
  SetAnimatorTrigger("Walk");
}

void Character_Controller::HoldStill() {
  canControl = false;
  if (PathMover) PathMover->Stop();
  SetAnimatorTrigger("Idle");
}

void Character_Controller::OnMissionPass() { HoldStill(); }

void Character_Controller::OnNewSkin() { HoldStill(); }

void Character_Controller::OnMissionFail() {
  HoldStill();
  if (Particle_Manager::instance) Particle_Manager::instance->Spawn_DeathEffectParticle(transform().position());
  gameObject().SetActive(false);
}

// --- Merge area ------------------------------------------------------------------------------------

void Character_Controller::OnEnterMergeArea(glm::vec3 Pos) {
  canControl = false;
  // The first grid cell may lie beside the road, outside the steering clamp: not clamped.
  transform().SetPosition(Pos);
  ResetSweeps();
  ShooterSetCanShoot(false);
  if (PathMover) PathMover->Pause();
  StopAnimators();
}

void Character_Controller::OnExitMergeArea() {
  canControl = true;
  sr::TweenLocalPosition(transform(), glm::vec3(0.0f), MergeAreaSlideSeconds);
  ShooterSetCanShoot(true);
  if (PathMover) PathMover->Resume();
  PlayAnimators();
}

void Character_Controller::ResetSweeps() {
  gameObject().ForEachInChildren<sr::Collider>([](sr::Collider& c) { c.ResetSweep(); }, true);
}

// --- Composition -----------------------------------------------------------------------------------

void Character_Controller::GenerateCharacter(int Level, int /*ChildNumber*/) {
  if (GeneratedCharacters >= MaxGeneratedCharacters) return;
  if (!Levels_Ref || !Visual_Transform) return;
  sr::Transform* slot = Visual_Transform->GetChild(GeneratedCharacters);
  if (!slot) return;
  const auto& table = Levels_Ref->Insects_For_Player;
  const int row = TableIndex(Level, table.size(), "Insect level");
  if (row < 0) return;
  const std::string& name = table[static_cast<std::size_t>(row)];
  sr::GameObject* clone = runtime().TryInstantiate(name, slot, "Character_Controller", "no insect joins");
  if (!clone) return;
  GeneratedInsects.emplace_back(&clone->transform());
  ++GeneratedCharacters;
  if (Reference_Manager::instance && Reference_Manager::instance->Global_Events)
    Reference_Manager::instance->Global_Events->NewSpiderAdded();
}

int Character_Controller::ActiveGeneratedInsects() const {
  int k = 0;
  for (const auto& t : GeneratedInsects)
    if (t && t->gameObject().activeInHierarchy()) ++k;
  return k;
}

void Character_Controller::OnEnterMergeGate() {
  if (ActiveGeneratedInsects() == 0) return;  // the squad runs through unchanged
  canControl = false;
  SetAnimatorTrigger("Idle");
  ShooterSetInMission(false);
  if (PathMover) PathMover->Pause();

  const glm::vec3 centre = transform().position();
  // Inactive insects (taken by a money tower) slide in too: their sound and flash play once more.
  for (const auto& insect : GeneratedInsects) {
    if (!insect) continue;
    // The slide belongs to the insect's object, so its callback never runs once the insect is gone:
    // the plain pointer is safe, and two words fit in the function's own storage.
    sr::Transform* target = insect.Get();
    sr::TweenPosition(*target, centre, MergeGateSlideSeconds).OnComplete([this, target] {
      target->gameObject().SetActive(false);
      if (Sound_Manager::instance) Sound_Manager::instance->PlayOneShot(Sound_Manager::instance->Upgrade, 1.0f);
      if (Particle_Manager::instance) Particle_Manager::instance->Spawn_UpgradeParticleSystem(transform().position());
    });
  }
  UpgradeInsect();

  runtime().timers().DelayedCall(
      MergeGateStopSeconds,
      [this] {
        if (PathMover) PathMover->Resume();
        canControl = true;
        ShooterUpdateShootPoints();
        ShooterSetInMission(true);
        SetAnimatorTrigger("Walk");
      },
      this);
}

void Character_Controller::UpgradeInsect() {
  const int k = ActiveGeneratedInsects();
  if (k == 0) return;
  if (Visual_Transform) sr::TweenScale(*Visual_Transform, glm::vec3(UpgradeScale), UpgradeScaleSeconds);
  const int factor = (k + 2) / 2;
  ShooterMultiply(factor);
}

}  // namespace game
