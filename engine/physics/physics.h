// Physics: the runtime's trigger physics, run once per fixed step after FixedUpdate.
// Guarantees:
//  - non-kinematic bodies are integrated (gravity along `gravity` when useGravity) and bodies with
//    gravity land and rest on the ground plane y = groundHeight; bodies never collide with bodies;
//  - a trigger enter is reported once per beginning overlap of two registered colliders of which at
//    least one is a trigger and at least one belongs to a body (two colliders of the same body never
//    pair), to every enabled component of both objects, each receiving the other collider;
//  - overlaps are tested along each collider's motion since the previous step, so nothing passes
//    through a thin trigger however fast it moves (teleports: Collider::ResetSweep);
//  - both colliders are checked again before each pair's event, which then reaches both sides; an overlap is forgotten when
//    either collider is disabled, so enabling it again while overlapping reports a new enter;
//  - layers set to ignore each other never pair;
//  - enters are delivered in the order of the colliders' creation sequence (lower first, then the
//    partner), whatever the memory layout; once warm, a step allocates nothing;
//  - a collider without a body whose world shape has stayed the same for a few steps rests: it is
//    binned once and not visited again until its shape, layer or trigger flag changes (its
//    transform's watcher and the collider's setters wake it), a body comes above it or it is
//    switched off, so a level's still triggers cost nothing per step.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/runtime.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/world_shape.h"

namespace sr {

class Collider;
class Rigidbody;

class Physics : public RuntimeSystem, public TransformWatcher {
 public:
  static constexpr int kLayerCount = 32;

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  float groundHeight = 0.0f;
  bool groundEnabled = true;

  Physics();
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Side of a broad-phase grid cell: about twice the size of the common small collider.
  void SetCellSize(float size) {
    broadPhase_.cellSize = size;
    rebin_ = true;
  }
  std::size_t restingCount() const { return resting_.size() - deadResting_; }

  struct StepStats {
    std::size_t colliders = 0;
    std::size_t candidatePairs = 0;  // from the broad phase, before the exact test
    std::size_t overlaps = 0;
    std::size_t enters = 0;  // beginning overlaps found (deliveries may be fewer)
  };
  const StepStats& lastStep() const { return stats_; }
  std::size_t colliderCount() const { return colliders_.size() + restingCount(); }
  std::size_t bodyCount() const { return bodies_.size(); }

  void FixedStep(Runtime& runtime, float dt) override;

  // Called by Collider and Rigidbody on enable and disable.
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);

  // A watched transform (one with resting colliders) moved, or its object's layer changed.
  void TransformChanged(Transform& transform) override;

 private:
  friend class Collider;
  struct Proxy {
    // A resting collider's check reads the first line only.
    std::uint32_t layer;
    bool trigger;
    std::uint32_t registration;
    Collider* collider;
    Rigidbody* body;
    std::uint64_t sequence;
    WorldShape shape;
  };
  struct Contact {
    std::uint64_t lo, hi;  // creation sequences, lo < hi
    std::uint32_t regLo, regHi;
    Collider* colliderLo;  // valid in the step that found the contact only
    Collider* colliderHi;
    bool operator<(const Contact& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  };
  struct Enter {
    Collider* a;  // the lower sequence
    Collider* b;
    std::uint32_t regA, regB;
  };

  void Integrate(float dt);
  void BuildProxies();
  void RestOnGround();
  void FindContacts();
  void Deliver();
  Rigidbody* BodyOf(Collider& collider);
  // A body coming or going changes the body of the colliders in its own subtree and of no others:
  // only their cached look-ups are dropped (a bullet's flight no longer sends every collider of the
  // level back up its parent chain).
  void ForgetBodiesBelow(GameObject& object);
  bool StillThere(const Collider& c, std::uint32_t registration) const;
  // A resting collider that changed (or was switched off) leaves the resting set for the awake list.
  void Wake(Collider& c);
  // Checked builds: every resting collider still is what it was binned as.
  void VerifyResting();
  // Drops the woken resting entries, lets the colliders that have stood still long enough rest and
  // bins the resting set again.
  void Rebin();
  void TestPair(const Proxy& a, const Proxy& b);

  std::vector<Collider*> colliders_;  // the registered colliders that do not rest
  std::vector<Rigidbody*> bodies_;
  std::uint32_t layerMasks_[kLayerCount];
  std::uint32_t nextRegistration_ = 0;
  std::uint64_t bodyEpoch_ = 0;  // a collider's cached body is valid while it holds this value

  BroadPhase broadPhase_;
  std::vector<Proxy> proxies_;
  std::vector<BroadPhase::Item> items_;
  std::vector<BroadPhase::Pair> pairs_, restingPairs_;
  struct Resting {
    Proxy proxy;
    bool live;  // false once woken: skipped until the next Rebin drops it
  };
  std::vector<Resting> resting_;
  std::vector<BroadPhase::Item> restingItems_;
  std::size_t deadResting_ = 0;
  bool settled_ = false;  // some collider has stood still long enough to rest
  bool rebin_ = false;    // the grid changed: bin the resting set again
  std::vector<Contact> contacts_, nextContacts_;
  std::vector<Enter> enters_;
  StepStats stats_;
};

}  // namespace sr
