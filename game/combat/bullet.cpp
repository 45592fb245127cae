// Bullet: the flight, its timed end and the first hit.
#include "game/combat/bullet.h"

#include "engine/core/bitwise_equal.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/trail_renderer.h"
#include "game/combat/bullet_not_interactable.h"
#include "game/combat/particle_manager.h"

namespace game {

void Bullet::Awake() {
  rb = GetComponent<sr::Rigidbody>();
  collider_ = GetComponent<sr::Collider>();
  // The layer rule belongs to the bullet, not to whoever builds the template: two bullets whose
  // triggers meet would otherwise stop each other with hit effects.
  gameObject().SetLayer(Layer);
  runtime().GetOrAddSystem<sr::Physics>().IgnoreLayerCollision(Layer, Layer);
}

void Bullet::OnEnable() {
  ++flight_;
  launched_ = false;
  spent_ = false;
  if (sr::TrailRenderer* trail = TrailRenderer.Get()) {
    trail->Clear();  // no streak from where the last flight ended
    trail->SetEnabled(true);
  }
  const std::uint32_t flight = flight_;
  pendingEnd_ = runtime().timers().GameTimeCall(
      Range / 5.0f,
      [this, flight] {
        if (flight == flight_ && gameObject().activeSelf()) DisableObject();
      },
      this);
}

void Bullet::OnDisable() {
  runtime().timers().Cancel(pendingEnd_);
  pendingEnd_ = 0;
  spent_ = false;
  if (sr::TrailRenderer* trail = TrailRenderer.Get()) trail->SetEnabled(false);
}

void Bullet::FixedUpdate() {
  if (spent_) {
    DisableObject();
    return;
  }
  if (!launched_) {
    launched_ = true;
    if (sr::Collider* c = collider_.Get()) c->SweepFromHere();
  }
  if (sr::Rigidbody* body = rb.Get()) {
    // A flight keeps its heading: the velocity is worked out again only when the turn or the
    // speed is not the one it was worked out from.
    const glm::quat turn = transform().rotation();
    if (!aimed_ || !sr::BitwiseEqual(turn, aimTurn_) || !sr::BitwiseEqual(MoveSpeed, aimSpeed_)) {
      aimed_ = true;
      aimTurn_ = turn;
      aimSpeed_ = MoveSpeed;
      aimVelocity_ = transform().forward() * MoveSpeed;
    }
    body->velocity = aimVelocity_;
  }
}

void Bullet::Update() {
  if (spent_) DisableObject();
}

void Bullet::OnTriggerEnter(sr::Collider& other) {
  if (spent_) return;  // one hit effect per flight, however many targets this step touched
  if (other.gameObject().GetComponent<Bullet_NotInteractable>()) return;
  spent_ = true;
  const glm::vec3 p = transform().position();
  if (Particle_Manager::instance) Particle_Manager::instance->Spawn_HitEffectParticle({p.x, p.y, p.z + 1.0f});
}

void Bullet::DisableObject() { gameObject().SetActive(false); }

}  // namespace game
