// The four pooled effect templates: a bullet's hit spark, an enemy's blood burst, the upgrade flash
// and the death puff of a lost squad insect. Each ends its own playback by deactivating its object.
#pragma once

#include "engine/core/runtime.h"

namespace content {

inline constexpr const char* kHitEffect = "Effect_Hit";
inline constexpr const char* kBloodEffect = "Effect_Blood";
inline constexpr const char* kUpgradeEffect = "Effect_Upgrade";
inline constexpr const char* kDeathEffect = "Effect_Death";
inline constexpr const char* kConfettiEffect = "Effect_Confetti";

void RegisterEffectTemplates(sr::Runtime& runtime);

}  // namespace content
