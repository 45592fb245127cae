/*
 * Turns the first squad contact into one NewSkin request, starting the chest's opening tween on
 * the way. The request does not wait for that tween, and it is also made when there is no chest.
 */
#include "game/level/finish_point.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/core/game_controller.h"

namespace game {

void Finish_Point::OnTriggerEnter(sr::Collider& other) {
  const sr::GameObject& who = other.gameObject();
  if (!who.CompareTag("Player") && !who.CompareTag("Player_Insect")) return;
  if (reached_) return;
  reached_ = true;
  if (IsChest && Chest_Transform) {
    // glm takes Euler angles in radians: 75 degrees about x is roughly 1.31.
    const glm::quat open = glm::quat(glm::radians(glm::vec3(ChestOpenDegrees, 0.0f, 0.0f)));
    sr::TweenLocalRotation(*Chest_Transform, open, ChestOpenSeconds);
  }
  if (Game_Controller::Instance) Game_Controller::Instance->changeGameState(GameState::NewSkin);
}

}  // namespace game
