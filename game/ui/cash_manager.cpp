// Cash_Manager: the wallet text and the two spawns. A template name that is set but not registered
// is logged once per spawn attempt and spawns nothing, so a content fault never stops a level.
#include "game/ui/cash_manager.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/tween/tweens.h"
#include "game/core/pp.h"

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
  const glm::vec3 p = SpawnPosition.position() - glm::vec3(0.0f, 0.0f, DropBackOffset);
  return Spawn(Cash_Prefab, p, SpawnPosition.rotation());
}

void Cash_Manager::Start() {
  FillBursts();
  UpdateUI();
}

void Cash_Manager::FillBursts() {
  bursts_.Fill(runtime(), Cash_ParticleSystem, nullptr, BurstPoolSize, "Cash_Manager", "no pickup bursts");
}

sr::GameObject* Cash_Manager::GenerateCashParticleSystem(sr::Transform& SpawnPosition) {
  if (Cash_ParticleSystem.empty()) return nullptr;
  if (!bursts_.filled()) FillBursts();  // asked before Start
  sr::GameObject* burst = bursts_.Take(runtime(), nullptr);
  if (!burst) return nullptr;
  burst->transform().SetPosition(SpawnPosition.position());
  burst->transform().SetRotation(SpawnPosition.rotation());
  burst->SetActive(true);
  return burst;
}

sr::GameObject* Cash_Manager::Spawn(const std::string& prefab, const glm::vec3& position, const glm::quat& rotation) {
  if (prefab.empty()) return nullptr;
  return runtime().TryInstantiate(prefab, position, rotation, nullptr, "Cash_Manager");
}

}  // namespace game
