/*
 * Sorts contacts by tag: an insect is removed from the squad, while the squad itself stops the
 * spikes and fails the mission. Each manager is checked before use, so a scene lacking one skips
 * just that step.
 */
#include "game/level/spikes.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween_animation.h"
#include "game/combat/particle_manager.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/game_controller.h"

namespace game {

void Spikes::OnTriggerEnter(sr::Collider& other) {
  sr::GameObject& who = other.gameObject();
  if (who.CompareTag("Player_Insect")) {
    const glm::vec3 at = who.transform().position();
    // Deactivated before UpdateShootPoints, which must no longer find this insect among the active
    // ones.
    who.SetActive(false);
    // The lost insect's muzzle must not fire in the next volley.
    if (Shooting_Mechanic::instance) Shooting_Mechanic::instance->UpdateShootPoints();
    if (Particle_Manager::instance) Particle_Manager::instance->Spawn_DeathEffectParticle(at);
  }
  if (who.CompareTag("Player")) {
    if (auto* motion = GetComponent<sr::TweenAnimation>()) motion->Pause();
    if (Game_Controller::Instance) Game_Controller::Instance->changeGameState(GameState::MissionFail);
  }
}

}  // namespace game
