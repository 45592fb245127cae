// Bullet: one pooled shot. Activation starts a flight along the object's forward axis at MoveSpeed;
// the flight ends after Range / 5 seconds of game time or on the first contact with a collider whose
// object is not Bullet_NotInteractable, which leaves one hit effect. Targets read Power themselves.
// Guarantees: a flight's timed end never ends a later flight (each flight has its own number and its
// pending end is cancelled when the bullet goes idle); bullets sit on their own physics layer, which
// ignores itself, so bullets never stop bullets; the whole path of every physics step is tested, the
// first one from the muzzle, so no thin target is skipped; a flight allocates nothing.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/timers.h"

namespace sr {
class Collider;
class Rigidbody;
class TrailRenderer;
}  // namespace sr

namespace game {

class Bullet : public sr::Component {
 public:
  // The physics layer of every bullet; bullets on it never pair with each other.
  static constexpr int Layer = 8;

  float MoveSpeed = 50.0f;  // scene units per second
  float Power = 1.0f;       // written by the shooter before each flight
  float Range = 2.0f;       // written by the shooter before each flight; flight time = Range / 5 s

  // Set on the template.
  sr::Ref<sr::TrailRenderer> TrailRenderer;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Update() override;
  void OnTriggerEnter(sr::Collider& other) override;

  // Ends the flight: the bullet is idle (inactive) again.
  void DisableObject();

  // Flights started so far (tests and the frame budget read it).
  std::uint32_t flightCount() const { return flight_; }

 private:
  sr::Ref<sr::Rigidbody> rb;
  sr::Ref<sr::Collider> collider_;
  std::uint32_t flight_ = 0;
  sr::Timers::Id pendingEnd_ = 0;
  // The velocity last given to the body and the turn and speed it came from.
  glm::quat aimTurn_{0.0f, 0.0f, 0.0f, 0.0f};
  float aimSpeed_ = 0.0f;
  glm::vec3 aimVelocity_{0.0f};
  bool aimed_ = false;
  bool launched_ = false;  // the sweep of this flight starts at the muzzle
  // Hit something in the last physics step. The bullet goes idle before it moves again rather than
  // inside the contact: a deactivation there would withhold the same contact from the target when
  // the target's side of the pair is delivered after the bullet's.
  bool spent_ = false;
};

}  // namespace game
