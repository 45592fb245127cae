// Cash_Manager: the wallet text and the two spawns. A template name that is set but not registered
// is logged once and spawns nothing, so a content fault never stops a level.
#include "game/ui/cash_manager.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/tween/tweens.h"
#include "game/core/pp.h"
#include "game/level/money.h"

namespace game {

void Cash_Manager::UpdateUI() { ShowAmount(PP::PlayerCash()); }

void Cash_Manager::Show(int amount) {
  shown_ = amount;
  if (sr::Text* t = Cash_Text.Get()) t->text = std::to_string(amount);
}

void Cash_Manager::ShowAmount(int amount) {
  auto& tweens = runtime().GetOrAddSystem<sr::Tweens>();
  tweens.KillTweensOf(static_cast<const void*>(&target_));
  target_ = amount;
  if (countSeconds <= 0.0f || !shownOnce_ || shown_ == amount) {
    shownOnce_ = true;
    Show(amount);
    return;
  }
  // The count runs on a 0..1 progress so that it ends exactly on the amount, however large.
  // The count's ends live here, so the setter captures `this` alone and fits in the function's own
  // storage: a pickup's count allocates nothing.
  countFrom_ = shown_;
  countSpan_ = static_cast<long long>(amount) - countFrom_;
  tweens
      .Float([] { return 0.0f; },
             [this](float p) { Show(static_cast<int>(countFrom_ + std::llround(static_cast<double>(countSpan_) * p))); },
             1.0f, countSeconds, this, &target_)
      .SetUpdate(true);
}

sr::GameObject* Cash_Manager::SpawnCash_Prefab(sr::Transform& SpawnPosition) {
  if (Cash_Prefab.empty()) return nullptr;
  FillPools();  // in case this is asked before Start
  sr::GameObject* drop = drops_.Take(runtime(), nullptr);
  if (!drop) return nullptr;
  drop->transform().SetPosition(SpawnPosition.position() - glm::vec3(0.0f, 0.0f, DropBackOffset));
  drop->transform().SetRotation(SpawnPosition.rotation());
  if (auto* money = drop->GetComponent<Money>()) {
    money->returnsToPool = true;
    money->Rearm();
  }
  drop->SetActive(true);
  return drop;
}

void Cash_Manager::ReserveCashDrop() {
  FillPools();  // in case an enemy starts before this manager
  drops_.Reserve(runtime(), ++dropsReserved_, nullptr);
}

void Cash_Manager::Start() {
  FillPools();
  UpdateUI();
}

// Each pool is filled once: a drop reserved before Start stays reserved.
void Cash_Manager::FillPools() {
  if (!bursts_.filled())
    bursts_.Fill(runtime(), Cash_ParticleSystem, nullptr, BurstPoolSize, "Cash_Manager", "no pickup bursts");
  if (!drops_.filled()) drops_.Fill(runtime(), Cash_Prefab, nullptr, 0, "Cash_Manager", "no dropped cash");
}

sr::GameObject* Cash_Manager::GenerateCashParticleSystem(sr::Transform& SpawnPosition) {
  if (Cash_ParticleSystem.empty()) return nullptr;
  FillPools();  // in case this is asked before Start
  sr::GameObject* burst = bursts_.Take(runtime(), nullptr);
  if (!burst) return nullptr;
  burst->transform().SetPosition(SpawnPosition.position());
  burst->transform().SetRotation(SpawnPosition.rotation());
  burst->SetActive(true);
  return burst;
}

}  // namespace game
