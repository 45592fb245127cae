// Cash_Manager: the wallet text and the two spawns. A template name that is set but not registered
// is logged once per spawn attempt and spawns nothing, so a content fault never stops a level.
#include "game/ui/cash_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/core/pp.h"

namespace game {

void Cash_Manager::UpdateUI() {
  if (sr::Text* t = Cash_Text.Get()) t->text = std::to_string(PP::PlayerCash());
}

sr::GameObject* Cash_Manager::SpawnCash_Prefab(sr::Transform& SpawnPosition) {
  const glm::vec3 p = SpawnPosition.position() - glm::vec3(0.0f, 0.0f, DropBackOffset);
  return Spawn(Cash_Prefab, p, SpawnPosition.rotation());
}

sr::GameObject* Cash_Manager::GenerateCashParticleSystem(sr::Transform& SpawnPosition) {
  return Spawn(Cash_ParticleSystem, SpawnPosition.position(), SpawnPosition.rotation());
}

sr::GameObject* Cash_Manager::Spawn(const std::string& prefab, const glm::vec3& position, const glm::quat& rotation) {
  if (prefab.empty()) return nullptr;
  return runtime().TryInstantiate(prefab, position, rotation, nullptr, "Cash_Manager");
}

}  // namespace game
