// The four pooled effect templates: a bullet's hit spark, an enemy's blood burst, the upgrade flash
// and the death puff of a lost squad insect. Each ends its own playback by deactivating its object.
#pragma once

#include "engine/core/runtime.h"
#include "game/combat/particle_manager.h"

namespace content {

inline constexpr const char* kHitEffect = "Effect_Hit";
inline constexpr const char* kBloodEffect = "Effect_Blood";
inline constexpr const char* kUpgradeEffect = "Effect_Upgrade";
inline constexpr const char* kDeathEffect = "Effect_Death";
inline constexpr const char* kConfettiEffect = "Effect_Confetti";

void RegisterEffectTemplates(sr::Runtime& runtime);

// The scene's Particle_Manager with the four templates above set on it, as the game scene has it.
game::Particle_Manager& BuildParticleManager(sr::Runtime& runtime);

}  // namespace content
