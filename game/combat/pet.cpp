/*
 * A contact tagged Player calls ActivatePet if a controller exists and switches the pickup off
 * either way; other contacts are ignored.
 */
#include "game/combat/pet.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/combat/pet_controller.h"

namespace game {

void Pet::OnTriggerEnter(sr::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  if (Pet_Controller::instance) Pet_Controller::instance->ActivatePet();
  gameObject().SetActive(false);
}

}  // namespace game
