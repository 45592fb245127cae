/*
 * Turns a contact by the squad or one of its insects into a request for the WallSmashing state,
 * keeping no memory of earlier contacts.
 */
#include "game/level/wall_smashing.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/core/game_controller.h"

namespace game {

void Wall_Smashing::OnTriggerEnter(sr::Collider& other) {
  const sr::GameObject& who = other.gameObject();
  if (!who.CompareTag("Player") && !who.CompareTag("Player_Insect")) return;
  if (Game_Controller::Instance) Game_Controller::Instance->changeGameState(GameState::WallSmashing);
}

}  // namespace game
