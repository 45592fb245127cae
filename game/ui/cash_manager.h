// Cash_Manager: shows the wallet on the main canvas and spawns the two cash effects of a level (the
// cash an enemy drops where it dies, the burst of a collected pickup).
// Guarantees: it holds no amount of its own, so every display reads PP::PlayerCash afresh; the text is
// right from the first frame of every scene load; with countSeconds above 0 a new amount is counted
// up or down to on the real clock and always ends exactly on it; dropped cash and the pickup bursts
// come from pools it owns for the scene's life (a collected drop and a finished burst switch
// themselves off and are handed out again); every enemy insect reserves its drop as it starts, so
// neither a kill nor a pickup clones anything.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "game/combat/effect_pool.h"
#include "game/core/execution_order.h"

namespace game {

class Cash_Manager : public sr::Component {
 public:
  inline static Cash_Manager* instance = nullptr;

  // Set in the scene: the burst template, the wallet's text and the dropped-cash template (template
  // names as registered with the runtime).
  std::string Cash_ParticleSystem;
  sr::Ref<sr::Text> Cash_Text;
  std::string Cash_Prefab;
  // How long the text takes to count to a new amount (real seconds); 0 shows it at once.
  float countSeconds = 0.0f;

  // How far behind the killing bullet (along world z) the dropped cash lands.
  static constexpr float DropBackOffset = 5.0f;

  int ExecutionOrder() const override { return order::Cash_Manager; }
  void Awake() override { instance = this; }
  void Start() override;
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

  // The wallet as a plain decimal integer: no grouping, no sign of currency, no prefix.
  void UpdateUI();
  // Shows `amount` (counted to from what the text shows, as UpdateUI does): the reward flight shows
  // the wallet filling coin by coin before its last coin lands.
  void ShowAmount(int amount);
  // The amount the text shows, or is counting to.
  int shownAmount() const { return target_; }
  // Shows a Cash_Prefab pickup at the scene root, 5 units behind SpawnPosition along world z, with its
  // world rotation: an idle one of the pool, or a new clone when every one is out. Returns it, or null
  // when the template is missing (a set-up fault).
  sr::GameObject* SpawnCash_Prefab(sr::Transform& SpawnPosition);
  // Makes one more dropped-cash pickup ahead (an enemy that may drop it calls this as it starts).
  void ReserveCashDrop();
  std::size_t CashDropPoolCount() const { return drops_.size(); }
  // Shows a Cash_ParticleSystem burst at the scene root, at SpawnPosition's world pose: an idle one of
  // the pool, or a new clone when all are playing. Null when the template is missing.
  sr::GameObject* GenerateCashParticleSystem(sr::Transform& SpawnPosition);

  // Bursts made ahead: more pickups than this within one burst's time only then clone another.
  static constexpr int BurstPoolSize = 6;
  std::size_t BurstPoolCount() const { return bursts_.size(); }

 private:
  void Show(int amount);

  void FillPools();

  EffectPool bursts_;
  EffectPool drops_;
  std::size_t dropsReserved_ = 0;
  bool shownOnce_ = false;
  int shown_ = 0;   // on the text now
  int target_ = 0;  // where the count ends
  long long countFrom_ = 0, countSpan_ = 0;  // the running count: from, and how far
};

}  // namespace game
