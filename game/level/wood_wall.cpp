/*
 * Decides at start whether the wall exists, then wears it down by bullet hits until it breaks.
 * Start collects the slider and the plank bodies that the later steps use. Each hit lowers the
 * health, lets CheckHealth decide on the break and then moves the bar; the break opens the
 * passage, flings the planks and schedules the wall's removal. The broken flag keeps later hits
 * from counting.
 */
#include "game/level/wood_wall.h"

#include <glm/glm.hpp>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/combat/bullet.h"
#include "game/core/pp.h"
#include "game/player/character_controller.h"
#include "game/ui/haptic_gate.h"
#include "game/ui/sound_manager.h"

namespace game {

void Wood_Wall::Start() {
  if (PP::CurrentLevelNumber() <= LastLevelWithoutWalls) {
    gameObject().SetActive(false);
    return;
  }
  // The upper bound is exclusive, so the draw is 0 or 1 and half of the walls go.
  if (runtime().random().Range(0, 2) == 0) {
    gameObject().SetActive(false);
    return;
  }
  if (sr::BoxCollider* passage = BoxCollider_Gate.Get()) passage->SetEnabled(false);
  Health_Slider = GetComponentInChildren<sr::Slider>();
  for (sr::Rigidbody* body : GetComponentsInChildren<sr::Rigidbody>()) Rigidbodies.emplace_back(body);
  // The starting health of 4 gives a bar value of 1; a hit of power 1 then brings it to 0.75.
  if (sr::Slider* bar = Health_Slider.Get()) bar->SetValue(health * BarPerHealth);
  for (const auto& body : Rigidbodies)
    if (body) body->useGravity = false;
}

void Wood_Wall::OnTriggerEnter(sr::Collider& other) {
  sr::GameObject& who = other.gameObject();
  if (const Bullet* bullet = who.GetComponent<Bullet>(); bullet && !broken_) {
    health -= bullet->Power;
    CheckHealth();
    if (sr::Slider* bar = Health_Slider.Get()) sr::TweenSliderValue(*bar, health * BarPerHealth, BarTweenSeconds);
  }
  if (who.CompareTag("Player") && who.GetComponent<Character_Controller>() && !IsCollided) {
    who.GetComponent<Character_Controller>()->KnockBackCharacter();
    if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->Hurt, 1.0f);
    IsCollided = true;
  }
}

void Wood_Wall::CheckHealth() {
  if (static_cast<double>(health) > BreakHealth || broken_) return;
  broken_ = true;
  HapticPulse(*this);
  // Starts at the parent and climbs two more steps, stopping early at a missing one, so the wall
  // ends up under its great-grandparent. Keeping the world pose leaves it standing where it was.
  sr::Transform* up = transform().parent();
  for (int i = 0; i < 2 && up; ++i) up = up->parent();
  transform().SetParent(up, /*keepWorld=*/true);
  if (sr::Collider* own = GetComponent<sr::Collider>()) own->SetEnabled(false);
  if (sr::BoxCollider* passage = BoxCollider_Gate.Get()) passage->SetEnabled(true);
  BlastPlanks();
  if (sr::GameObject* bar = Canvas.Get()) bar->SetActive(false);
  // The crack of the boards: every break is heard.
  if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->Wall_Smash, 1.0f);
  sr::GameObject* self = &gameObject();
  // The wall stays active until then so the planks can be seen flying; its collider is already off
  // and does not block the opened passage.
  runtime().timers().DelayedCall(GoneAfterSeconds, [self] { self->SetActive(false); }, this);
}

void Wood_Wall::BlastPlanks() {
  const sr::Rigidbody* own = GetComponent<sr::Rigidbody>();
  sr::Random& random = runtime().random();
  for (const auto& ref : Rigidbodies) {
    sr::Rigidbody* body = ref.Get();
    // The wall's own body can be in the list, as the search covers this object too; it is skipped
    // so that just the planks fly.
    if (!body || body == own) continue;
    const float x = random.Range(-1.0f, 1.0f);
    const float z = random.Range(-1.0f, 1.0f);
    // With y fixed at 1 the vector is never zero, and each plank goes clearly upwards: at x = z =
    // 1 the normalized y is still about 0.58.
    const glm::vec3 direction = glm::normalize(glm::vec3(x, 1.0f, z));
    const float strength = random.Range(MinBlast, MaxBlast);
    body->useGravity = true;
    body->AddForce(direction * strength, sr::ForceMode::Impulse);
    // The boards tumble about the axis across their flight, from the same draws.
    body->angularVelocity = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), direction) * strength * 0.8f +
                            glm::vec3(0.0f, x * 2.0f, 0.0f);
  }
}

}  // namespace game
