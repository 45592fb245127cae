// Particle_Manager: four pools of pre-made effects (hit spark, blood burst, upgrade flash, death puff).
// Guarantees: pools are filled before the first frame; a request takes the next idle effect in turn
// (idle = its own object inactive), grows its pool by one clone of entry 0 only when every effect is
// busy, places it, plays its sound and activates it. Effects are children of the manager and are never
// destroyed while the scene lives.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/particle_effect.h"
#include "game/combat/effect_pool.h"
#include "game/core/execution_order.h"

namespace game {

class Particle_Manager : public sr::Component {
 public:
  inline static Particle_Manager* instance = nullptr;

  // Set on the component: pool size and the four effect templates (template names).
  int Pool_Size = 10;
  std::string hit_Effect_Particle;
  std::string bloodParticleSystem;
  std::string UpgradeParticleSystem;
  std::string DeathParticleSystem;

  int ExecutionOrder() const override { return order::Particle_Manager; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Spawn_HitEffectParticle(const glm::vec3& position);
  void Spawn_BloodParticle(const sr::Transform& at);
  void Spawn_UpgradeParticleSystem(const glm::vec3& position);
  void Spawn_DeathEffectParticle(const glm::vec3& position);

  // For tests and the frame budget: the pools as they stand.
  std::size_t HitPoolSize() const { return hitEffectPool.size(); }
  std::size_t BloodPoolSize() const { return bloodParticlePool.size(); }
  std::size_t UpgradePoolSize() const { return upgradeParticlePool.size(); }
  std::size_t DeathPoolSize() const { return DeathParticlePool.size(); }

 private:
  void Fill(EffectPool& pool, const std::string& templ);
  sr::GameObject* Take(EffectPool& pool) { return pool.Take(runtime(), &transform()); }

  EffectPool hitEffectPool, bloodParticlePool, upgradeParticlePool, DeathParticlePool;
};

}  // namespace game
