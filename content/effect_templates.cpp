/*
 * Turns five fixed sets of particle values into prefabs registered by name, and sets four of those
 * names on the Particle_Manager it creates. The two public functions share nothing but the name
 * constants, so a template and the manager field that refers to it stay matched only while both
 * use the same constant. A registered lambda creates its object and fills in the ParticleEffect
 * anew on each call.
 */
#include "content/effect_templates.h"

#include "engine/render/particle_effect.h"

namespace content {

namespace {
struct BurstLook {
  float duration;
  int count;
  glm::vec4 color, colorB;
  float speed, gravity, size;
};

void Register(sr::Runtime& rt, const char* name, BurstLook values) {
  // The look is captured by value because Register's parameters are gone when the lambda runs. Of
  // the name only the pointer is copied, so it must point to lasting text, as the constants do.
  rt.RegisterPrefab(name, [name, values](sr::Runtime& r) -> sr::GameObject& {
    auto& go = r.CreateGameObject(name);
    auto& fx = go.AddComponent<sr::ParticleEffect>();
    fx.duration = values.duration;
    fx.count = values.count;
    fx.color = values.color;
    fx.colorB = values.colorB;
    fx.speed = values.speed;
    fx.gravity = values.gravity;
    fx.size = values.size;
    return go;
  });
}

BurstLook Values(float duration, int count, glm::vec4 a, glm::vec4 b, float speed, float gravity, float size) {
  return {duration, count, a, b, speed, gravity, size};
}
}  // namespace

void RegisterEffectTemplates(sr::Runtime& rt) {
  Register(rt, kHitEffect, Values(0.3f, 8, {1.0f, 0.95f, 0.4f, 1}, {1.0f, 0.6f, 0.1f, 1}, 4.0f, 6.0f, 0.12f));
  Register(rt, kBloodEffect, Values(0.6f, 18, {0.55f, 0.95f, 0.2f, 1}, {0.2f, 0.7f, 0.1f, 1}, 5.0f, 12.0f, 0.2f));
  Register(rt, kUpgradeEffect, Values(0.8f, 24, {0.4f, 0.9f, 1.0f, 1}, {1.0f, 1.0f, 1.0f, 1}, 4.5f, -2.0f, 0.18f));
  Register(rt, kDeathEffect, Values(0.7f, 16, {0.85f, 0.85f, 0.9f, 1}, {0.5f, 0.5f, 0.55f, 1}, 3.0f, 2.0f, 0.3f));
  Register(rt, kConfettiEffect, Values(2.5f, 80, {1.0f, 0.3f, 0.5f, 1}, {0.3f, 0.8f, 1.0f, 1}, 9.0f, 9.0f, 0.16f));
}

game::Particle_Manager& BuildParticleManager(sr::Runtime& rt) {
  auto& pm = rt.CreateGameObject("Particle_Manager").AddComponent<game::Particle_Manager>();
  pm.Pool_Size = 20;  // the densest level's hits at the top fire rate never outrun the pool
  pm.hit_Effect_Particle = kHitEffect;
  pm.bloodParticleSystem = kBloodEffect;
  pm.UpgradeParticleSystem = kUpgradeEffect;
  pm.DeathParticleSystem = kDeathEffect;
  return pm;
}

}  // namespace content
