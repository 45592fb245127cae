// One fixed step: integrate bodies, take every registered collider's world shape (swept from the
// previous step), settle bodies on the ground, find overlapping pairs (grid broad phase, exact swept
// test), compare them with the previous step's sorted set to find the beginning ones, deliver.
// Overlaps are remembered by creation sequence and registration number, never by pointer, so the
// order is reproducible and a re-registered collider never matches its old overlaps. Bodiless
// colliders that stand still rest in a grid binned once and leave the awake list: a step never
// visits them until their transform's watcher, a setter of theirs or a body above them wakes them.
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace sr {

namespace {
std::uint32_t LayerIndex(int layer) { return static_cast<std::uint32_t>(std::clamp(layer, 0, Physics::kLayerCount - 1)); }

// Identifies the chain of parents above a transform; equal keys mean the same ancestors.
std::uint64_t ChainKey(const Transform& t) {
  std::uint64_t key = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    key ^= reinterpret_cast<std::uintptr_t>(p) + 0x9E3779B97F4A7C15ull + (key << 6) + (key >> 2);
  }
  return key;
}

// Steps in a row a bodiless collider must keep its shape before it rests.
constexpr std::uint32_t kSettleSteps = 8;

bool SameShape(const WorldShape& a, const WorldShape& b) {
  return a.kind == b.kind && a.center == b.center && a.radius == b.radius && a.half == b.half &&
         a.axis[0] == b.axis[0] && a.axis[1] == b.axis[1] && a.axis[2] == b.axis[2];
}
}  // namespace

Physics::Physics() {
  for (auto& m : layerMasks_) m = ~0u;
  // Room for a busy level's step from the start, so a new peak of overlaps does not grow a buffer
  // in the middle of play.
  constexpr std::size_t kRoom = 256;
  colliders_.reserve(4 * kRoom);
  bodies_.reserve(kRoom);
  proxies_.reserve(kRoom);
  items_.reserve(kRoom);
  pairs_.reserve(kRoom);
  restingPairs_.reserve(kRoom);
  contacts_.reserve(kRoom);
  nextContacts_.reserve(kRoom);
  enters_.reserve(kRoom);
}

Physics::~Physics() {
  for (const Resting& r : resting_)
    if (r.live) r.proxy.collider->transform().Unwatch();
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  const std::uint32_t a = LayerIndex(layerA), b = LayerIndex(layerB);
  if (ignore) {
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
  } else {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
  }
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) const {
  return !((layerMasks_[LayerIndex(layerA)] >> LayerIndex(layerB)) & 1u);
}

// ---------------------------------------------------------------- registration

void Physics::Register(Collider& c) {
  if (c.physics_ == this) return;
  c.physics_ = this;
  c.slot_ = static_cast<std::uint32_t>(colliders_.size());
  c.registration_ = ++nextRegistration_;
  c.sweepFresh_ = true;
  c.restSlot_ = Collider::kNotResting;
  c.stillSteps_ = 0;
  colliders_.push_back(&c);
}

void Physics::Unregister(Collider& c) {
  if (c.physics_ != this) return;
  Wake(c);  // back on the awake list, from which it is taken
  Collider* last = colliders_.back();
  colliders_[c.slot_] = last;
  last->slot_ = c.slot_;
  colliders_.pop_back();
  c.physics_ = nullptr;
}

void Physics::Register(Rigidbody& b) {
  if (b.physics_ == this) return;
  b.physics_ = this;
  b.slot_ = static_cast<std::uint32_t>(bodies_.size());
  b.grounded_ = false;
  bodies_.push_back(&b);
  ForgetBodiesBelow(b.gameObject());
}

void Physics::Unregister(Rigidbody& b) {
  if (b.physics_ != this) return;
  Rigidbody* last = bodies_.back();
  bodies_[b.slot_] = last;
  last->slot_ = b.slot_;
  bodies_.pop_back();
  b.physics_ = nullptr;
  ForgetBodiesBelow(b.gameObject());
}

void Physics::ForgetBodiesBelow(GameObject& object) {
  for (const auto& c : object.components())
    if (auto* collider = dynamic_cast<Collider*>(c.get())) {
      collider->bodyEpoch_ = UINT64_MAX;
      if (collider->physics_ == this) Wake(*collider);  // a body's collider never rests
    }
  for (Transform* child : object.transform().children()) ForgetBodiesBelow(child->gameObject());
}

void Physics::TransformChanged(Transform& t) {
  for (const auto& c : t.gameObject().components())
    if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->physics_ == this) Wake(*collider);
}

Rigidbody* Physics::BodyOf(Collider& c) {
  // An unchanged linear version means an unchanged parent chain (a move alone keeps it, and only
  // under the same parent pose): the key need not be walked again while a collider just moves.
  const std::uint64_t version = c.shapeLinearVersion_;  // CurrentShape has just brought it up to date
  if (c.bodyEpoch_ == bodyEpoch_ && c.chainVersion_ == version && version != 0) return c.body_;
  const std::uint64_t key = ChainKey(c.transform());
  if (c.bodyEpoch_ != bodyEpoch_ || c.chainKey_ != key) {
    c.body_ = c.attachedRigidbody();
    c.bodyEpoch_ = bodyEpoch_;
    c.chainKey_ = key;
  }
  c.chainVersion_ = version;
  return c.body_;
}

void Physics::Wake(Collider& c) {
  c.stillSteps_ = 0;
  if (c.restSlot_ == Collider::kNotResting) return;
  resting_[c.restSlot_].live = false;
  ++deadResting_;
  c.restSlot_ = Collider::kNotResting;
  c.transform().Unwatch();
  c.slot_ = static_cast<std::uint32_t>(colliders_.size());
  colliders_.push_back(&c);
}

void Physics::VerifyResting() {
  for (const Resting& r : resting_) {
    if (!r.live) continue;
    Collider& c = *r.proxy.collider;
    const WorldShape& now = c.CurrentShape();
    if (!SameShape(now, r.proxy.shape) || BodyOf(c) || r.proxy.layer != LayerIndex(c.gameObject().layer) ||
        r.proxy.trigger != c.isTrigger) {
      std::fprintf(stderr, "Physics: resting collider on '%s' changed unseen\n", c.gameObject().name.c_str());
      std::abort();
    }
  }
}

void Physics::Rebin() {
  // Keep the live resting entries, in order.
  std::size_t kept = 0;
  for (const Resting& r : resting_) {
    if (!r.live) continue;
    r.proxy.collider->restSlot_ = static_cast<std::uint32_t>(kept);
    resting_[kept++] = r;
  }
  resting_.resize(kept);
  deadResting_ = 0;
  // Bodiless colliders that kept their shape long enough leave the per-step proxies and rest.
  std::size_t stay = 0;
  for (const Proxy& p : proxies_) {
    if (!p.body && p.collider->stillSteps_ >= kSettleSteps) {
      Proxy rest = p;
      rest.shape.from = rest.shape.center;
      Collider& c = *p.collider;
      c.restSlot_ = static_cast<std::uint32_t>(resting_.size());
      resting_.push_back({rest, true});
      // Off the awake list; from now on only a change it is told of brings it back.
      Collider* last = colliders_.back();
      colliders_[c.slot_] = last;
      last->slot_ = c.slot_;
      colliders_.pop_back();
      c.transform().Watch(*this);
    } else {
      proxies_[stay++] = p;
    }
  }
  proxies_.resize(stay);
  restingItems_.clear();
  for (const Resting& r : resting_) restingItems_.push_back({r.proxy.shape.SweptBounds(), r.proxy.layer, false});
  broadPhase_.SetResting(restingItems_);
  settled_ = false;
  rebin_ = false;
}

// ---------------------------------------------------------------- the step

void Physics::FixedStep(Runtime&, float dt) {
  Integrate(dt);
  BuildProxies();
  RestOnGround();
  for (const Proxy& p : proxies_) {
    p.collider->sweepFrom_ = p.shape.center;
    p.collider->sweepFresh_ = false;
  }
  FindContacts();
  Deliver();
}

void Physics::Integrate(float dt) {
  for (Rigidbody* b : bodies_) {
    if (b->isKinematic) {
      b->grounded_ = false;
      b->pendingAcceleration_ = glm::vec3(0.0f);
      continue;
    }
    glm::vec3 a = b->pendingAcceleration_;
    if (b->useGravity) a += gravity;
    b->pendingAcceleration_ = glm::vec3(0.0f);
    b->velocity += a * dt;
    if (b->grounded_ && b->useGravity && groundEnabled && b->velocity.y < 0.0f) b->velocity.y = 0.0f;  // resting
    Transform& t = b->transform();
    if (b->velocity != glm::vec3(0.0f)) t.SetPosition(t.position() + b->velocity * dt);
    const float w = glm::length(b->angularVelocity);
    if (w > 0.0f) t.SetRotation(glm::normalize(glm::angleAxis(w * dt, b->angularVelocity / w) * t.rotation()));
  }
}

void Physics::BuildProxies() {
  // Filled in place: one copy of each shape, and no construction while the count holds.
  proxies_.resize(colliders_.size());
  Proxy* out = proxies_.data();
  for (Rigidbody* b : bodies_) {
    b->hasSolid_ = false;
    b->lowest_ = 0.0f;
  }
#ifndef NDEBUG
  VerifyResting();
#endif
  for (Collider* c : colliders_) {
    const WorldShape& shape = c->CurrentShape();
    Rigidbody* body = BodyOf(*c);
    const std::uint32_t layer = LayerIndex(c->gameObject().layer);
    Proxy& p = *out++;
    p.shape = shape;
    p.body = body;
    p.layer = layer;
    p.trigger = c->isTrigger;
    if (!p.body) {
      c->stillSteps_ = SameShape(c->lastShape_, p.shape) ? c->stillSteps_ + 1 : 0;
      c->lastShape_ = p.shape;
      if (c->stillSteps_ >= kSettleSteps) settled_ = true;
    }
    p.shape.from = c->sweepFresh_ ? p.shape.center : c->sweepFrom_;
    p.collider = c;
    p.sequence = c->creationSequence();
    p.registration = c->registration_;
    if (p.body && !p.trigger) {
      const WorldShape& s = p.shape;
      const float bottom = s.center.y - (s.kind == WorldShape::Kind::Sphere
                                             ? s.radius
                                             : std::abs(s.axis[0].y) * s.half.x + std::abs(s.axis[1].y) * s.half.y +
                                                   std::abs(s.axis[2].y) * s.half.z);
      if (!p.body->hasSolid_ || bottom < p.body->lowest_) p.body->lowest_ = bottom;
      p.body->hasSolid_ = true;
    }
  }
}

void Physics::RestOnGround() {
  bool lifted = false;
  for (Rigidbody* b : bodies_) {
    if (b->isKinematic || !b->useGravity || !groundEnabled) {
      b->grounded_ = false;
      continue;
    }
    Transform& t = b->transform();
    const float bottom = b->hasSolid_ ? b->lowest_ : t.position().y;
    if (bottom < groundHeight) {
      t.SetPosition(t.position() + glm::vec3(0.0f, groundHeight - bottom, 0.0f));
      if (b->velocity.y < 0.0f) b->velocity.y = 0.0f;
      b->grounded_ = true;
      lifted = true;
    } else {
      b->grounded_ = bottom - groundHeight <= 1e-3f && b->velocity.y <= 0.0f;
    }
  }
  if (!lifted) return;
  // A landing moved some bodies: their colliders stand where the ground put them.
  for (Proxy& p : proxies_) {
    if (!p.body) continue;
    const glm::vec3 from = p.shape.from;
    const bool fresh = p.collider->sweepFresh_;
    p.collider->BuildShape(p.collider->transform().localToWorldMatrix(), p.shape);
    p.shape.from = fresh ? p.shape.center : from;
  }
}

void Physics::TestPair(const Proxy& a, const Proxy& b) {
  if (!a.trigger && !b.trigger) return;
  if (!a.body && !b.body) return;
  if (a.body == b.body) return;  // one body's own colliders
  if (!SweptOverlap(a.shape, b.shape)) return;
  const bool aFirst = a.sequence < b.sequence;
  const Proxy& lo = aFirst ? a : b;
  const Proxy& hi = aFirst ? b : a;
  nextContacts_.push_back({lo.sequence, hi.sequence, lo.registration, hi.registration, lo.collider, hi.collider});
}

void Physics::FindContacts() {
  // Woken entries cost a skipped candidate each until a quarter of the set has woken.
  if (settled_ || rebin_ || deadResting_ * 4 > resting_.size()) Rebin();
  items_.clear();
  // Every contact needs a body on one side, so only the colliders of bodies (bullets, the squad) look
  // for partners: the many still triggers of a level never search the grid for each other.
  for (const Proxy& p : proxies_) items_.push_back({p.shape.SweptBounds(), p.layer, p.body != nullptr});
  broadPhase_.FindPairs(items_, layerMasks_, pairs_, restingPairs_);

  nextContacts_.clear();
  for (const BroadPhase::Pair& pr : pairs_) TestPair(proxies_[pr.a], proxies_[pr.b]);
  for (const BroadPhase::Pair& pr : restingPairs_)
    if (resting_[pr.b].live) TestPair(proxies_[pr.a], resting_[pr.b].proxy);
  std::sort(nextContacts_.begin(), nextContacts_.end());

  // Beginning overlaps: in the new set, and not in the old one with the same registrations.
  enters_.clear();
  std::size_t old = 0;
  for (const Contact& c : nextContacts_) {
    while (old < contacts_.size() && contacts_[old] < c) ++old;
    const bool known = old < contacts_.size() && !(c < contacts_[old]) && contacts_[old].regLo == c.regLo &&
                       contacts_[old].regHi == c.regHi;
    if (!known) enters_.push_back({c.colliderLo, c.colliderHi, c.regLo, c.regHi});
  }
  contacts_.swap(nextContacts_);

  stats_.colliders = proxies_.size() + resting_.size() - deadResting_;
  stats_.candidatePairs = pairs_.size() + restingPairs_.size();
  stats_.overlaps = contacts_.size();
  stats_.enters = enters_.size();
}

bool Physics::StillThere(const Collider& c, std::uint32_t registration) const {
  return c.physics_ == this && c.registration_ == registration && c.isActiveAndEnabled();
}

void Physics::Deliver() {
  // A pair is checked again just before its event; once the event has begun it reaches both sides,
  // so a target that switches itself off when a bullet kills it still lets that bullet see the hit.
  // Later pairs of a collider switched off this way get nothing.
  for (const Enter& e : enters_) {
    if (!StillThere(*e.a, e.regA) || !StillThere(*e.b, e.regB)) continue;
    for (int side = 0; side < 2; ++side) {
      Collider& self = side == 0 ? *e.a : *e.b;
      Collider& other = side == 0 ? *e.b : *e.a;
      const GameObject& go = self.gameObject();
      const std::size_t n = go.components().size();  // components added by a callback wait
      for (std::size_t i = 0; i < n && i < go.components().size(); ++i) {
        Component* c = go.components()[i].get();
        if (c->isActiveAndEnabled()) c->OnTriggerEnter(other);
      }
    }
  }
}

}  // namespace sr
