// The search for an idle effect starts after the last one handed out, so in steady use it succeeds
// at its first step and nothing is allocated.
#include "game/combat/particle_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/ui/sound_manager.h"

namespace game {

void Particle_Manager::Awake() { instance = this; }

void Particle_Manager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Particle_Manager::Start() {
  if (Pool_Size < 1) {
    // Growth clones entry 0, so an empty pool could never hand anything out.
    sr::Log::Error("Particle_Manager: Pool_Size {} is below 1; using 1", Pool_Size);
    Pool_Size = 1;
  }
  Fill(hitEffectPool, hit_Effect_Particle);
  Fill(bloodParticlePool, bloodParticleSystem);
  Fill(upgradeParticlePool, UpgradeParticleSystem);
  Fill(DeathParticlePool, DeathParticleSystem);
}

void Particle_Manager::Fill(Pool& pool, const std::string& templ) {
  pool.clear();
  if (templ.empty()) return;  // no effect of this kind in this scene
  pool.reserve(static_cast<std::size_t>(Pool_Size) * 2);
  for (int i = 0; i < Pool_Size; ++i) {
    sr::GameObject* clone = runtime().TryInstantiate(templ, &transform(), "Particle_Manager", "no such effects");
    if (!clone) return;
    clone->SetActive(false);
    pool.emplace_back(clone->GetComponent<sr::ParticleEffect>());
  }
}

sr::ParticleEffect* Particle_Manager::Take(Pool& pool, int& current) {
  const int n = static_cast<int>(pool.size());
  if (n == 0) return nullptr;
  for (int i = 0; i < n; ++i) {
    const int k = (current + i) % n;
    sr::ParticleEffect* e = pool[static_cast<std::size_t>(k)].Get();
    if (e && !e->gameObject().activeSelf()) {
      current = (k + 1) % n;
      return e;
    }
  }
  sr::ParticleEffect* first = pool.front().Get();
  if (!first) return nullptr;
  sr::GameObject& clone = runtime().Instantiate(first->gameObject(), &transform());
  clone.SetActive(false);
  pool.emplace_back(clone.GetComponent<sr::ParticleEffect>());
  current = n;
  return pool.back().Get();
}

void Particle_Manager::Place(sr::ParticleEffect* effect, const glm::vec3& position) {
  effect->transform().SetPosition(position);
}

void Particle_Manager::Spawn_HitEffectParticle(const glm::vec3& position) {
  sr::ParticleEffect* e = Take(hitEffectPool, currentIndexHitEffect);
  if (!e) return;
  Place(e, position);
  if (Sound_Manager::instance) Sound_Manager::instance->PlayOneShot(Sound_Manager::instance->Hit_Effect_Sound, 1.0f);
  e->gameObject().SetActive(true);
}

void Particle_Manager::Spawn_BloodParticle(const sr::Transform& at) {
  sr::ParticleEffect* e = Take(bloodParticlePool, currentIndexBloodParticle);
  if (!e) return;
  Place(e, at.position());
  if (Sound_Manager::instance) Sound_Manager::instance->PlayOneShot(Sound_Manager::instance->NegativeGate, 1.0f);
  e->gameObject().SetActive(true);
}

void Particle_Manager::Spawn_UpgradeParticleSystem(const glm::vec3& position) {
  sr::ParticleEffect* e = Take(upgradeParticlePool, currentIndexUpgradeParticle);
  if (!e) return;
  Place(e, position);
  if (Sound_Manager::instance) Sound_Manager::instance->PlayOneShot(Sound_Manager::instance->Upgrade, 1.0f);
  e->gameObject().SetActive(true);
}

void Particle_Manager::Spawn_DeathEffectParticle(const glm::vec3& position) {
  sr::ParticleEffect* e = Take(DeathParticlePool, currentIndexDeathParticle);
  if (!e) return;
  Place(e, position);
  e->gameObject().SetActive(true);
}

}  // namespace game
