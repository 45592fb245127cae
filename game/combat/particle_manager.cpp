// Each kind of effect is an EffectPool of clones under the manager.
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
  // An empty or unregistered template leaves its pool empty; Take then returns null and the
  // matching spawn does nothing, sound included.
  Fill(hitEffectPool, hit_Effect_Particle);
  Fill(bloodParticlePool, bloodParticleSystem);
  Fill(upgradeParticlePool, UpgradeParticleSystem);
  Fill(DeathParticlePool, DeathParticleSystem);
}

void Particle_Manager::Fill(EffectPool& pool, const std::string& templ) {
  // Take passes the same parent, so clones added by later growth also sit under the manager.
  pool.Fill(runtime(), templ, &transform(), Pool_Size, "Particle_Manager", "no such effects");
}

void Particle_Manager::Spawn_HitEffectParticle(const glm::vec3& position) {
  // With ten effects all active, an eleventh request adds a clone and the pool stays at 11. The
  // effect counts as idle again once its own object is inactive, which nothing in this class
  // brings about.
  sr::GameObject* e = Take(hitEffectPool);
  if (!e) return;
  // Placed while still switched off, so whatever starts on activation starts at the new spot and
  // not where the effect was last used.
  e->transform().SetPosition(position);
  if (Sound_Manager::instance) Sound_Manager::instance->PlayOneShot(Sound_Manager::instance->Hit_Effect_Sound, 1.0f);
  e->SetActive(true);
}

// Only the position of the transform is used; the effect keeps its own rotation.
void Particle_Manager::Spawn_BloodParticle(const sr::Transform& at) {
  sr::GameObject* e = Take(bloodParticlePool);
  if (!e) return;
  e->transform().SetPosition(at.position());
  if (Sound_Manager::instance) Sound_Manager::instance->PlayOneShot(Sound_Manager::instance->NegativeGate, 1.0f);
  e->SetActive(true);
}

void Particle_Manager::Spawn_UpgradeParticleSystem(const glm::vec3& position) {
  sr::GameObject* e = Take(upgradeParticlePool);
  if (!e) return;
  e->transform().SetPosition(position);
  if (Sound_Manager::instance) Sound_Manager::instance->PlayOneShot(Sound_Manager::instance->Upgrade, 1.0f);
  e->SetActive(true);
}

// Unlike the other three spawns, this one plays no sound.
void Particle_Manager::Spawn_DeathEffectParticle(const glm::vec3& position) {
  sr::GameObject* e = Take(DeathParticlePool);
  if (!e) return;
  e->transform().SetPosition(position);
  e->SetActive(true);
}

}  // namespace game
