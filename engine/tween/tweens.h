// Tweens: the runtime system that runs every tween, and the functions that start them
// (TweenPosition, TweenLocalRotation, TweenTiling, TweenFloat ...).
// Guarantees: tweens advance once per frame in the "timers and tweens" phase, in creation order, on
// the game clock (scaled) or the real clock; a tween started before that phase moves in the same
// step, and a zero-duration one completes in it, even when started by another tween's completion.
// A tween whose owner (by default the target's GameObject) or target is gone ends silently, without
// its callback. Rotations take the shortest way. Running tweens allocate nothing per frame; slots
// are reused, and a freed slot is only reused after the phase, so callbacks may start and kill
// tweens freely.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/slot_pool.h"
#include "engine/core/runtime.h"
#include "engine/render/material.h"
#include "engine/tween/tween.h"

namespace sr {

class Transform;
class GameObject;
class Component;
class MeshRenderer;
class Slider;

class Tweens : public RuntimeSystem {
 public:
  Tweens() = default;
  ~Tweens() override;

  // Starters. `owner`: the tween dies with it (nullptr: only with its target). The end value is
  // absolute unless the handle is made relative before the first step.
  Tween Position(Transform& target, const glm::vec3& to, float duration, Object* owner);
  Tween LocalPosition(Transform& target, const glm::vec3& to, float duration, Object* owner);
  Tween Rotation(Transform& target, const glm::quat& to, float duration, Object* owner);
  Tween LocalRotation(Transform& target, const glm::quat& to, float duration, Object* owner);
  Tween Scale(Transform& target, const glm::vec3& to, float duration, Object* owner);
  Tween Tiling(const MaterialPtr& material, const glm::vec2& to, float duration, Object* owner);
  Tween Offset(const MaterialPtr& material, const glm::vec2& to, float duration, Object* owner);
  // Any float: the getter is read once, on the first step; the setter runs every step. `target` is
  // the key KillTweensOf matches (defaults to the owner).
  Tween Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
              Object* owner, const void* target = nullptr);
  // Turns the local rotation from `rest` about the local `axis` (unit length) by `degrees`, at the
  // eased angle: rest * angleAxis(angle, axis). Unlike a rotation tween it may go all the way round.
  // Keyed by the transform for KillTweensOf.
  Tween LocalSpin(Transform& target, const glm::quat& rest, const glm::vec3& axis, float degrees, float duration,
                  Object* owner);

  // Ends every tween whose target key or owner is `target`: killed, or completed with its callback.
  // Scene objects are keyed by their Object base, so pass them through the Object overload.
  int KillTweensOf(const void* target, bool complete = false);
  int KillTweensOf(const Object& target, bool complete = false) {
    return KillTweensOf(static_cast<const void*>(&target), complete);
  }
  int KillTweensOf(const Material& material, bool complete = false) {
    return KillTweensOf(static_cast<const void*>(&material), complete);
  }
  // Every tween of the object: of it, of its Transform, or owned by or targeting one of its components.
  int KillTweensOf(const GameObject& object, bool complete = false);
  void KillAll();

  std::size_t ActiveCount() const;  // tweens still running or paused with live owners and targets
  std::size_t SlotCount() const { return pool_.SlotCount(); }

  void AfterUpdate(Runtime& runtime, float gameDt, float realDt) override;
  void OnObjectDestroyed(Runtime& runtime, GameObject& object) override;

 private:
  friend class Tween;
  enum class Kind : std::uint8_t {
    Position,
    LocalPosition,
    Rotation,
    LocalRotation,
    Scale,
    LocalSpin,
    Tiling,
    Offset,
    Float
  };
  // What every step reads comes first, so a running tween touches as few cache lines as it can.
  struct Record {
    Kind kind = Kind::Float;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    bool realClock = false;
    bool paused = false;
    bool relative = false;
    bool started = false;
    int loops = 1;
    int loopsDone = 0;
    std::uint32_t orderAt = 0;  // its entry in order_
    double duration = 0.0;
    double elapsed = 0.0;
    bool ownerHoldsTarget = false;  // the owner is the target transform's object or one of its components
    // The registry the owner and target object live in (null: none, or not one and the same), and
    // its release count plus one when both were last found alive (0: not yet): while that count
    // stands still, so does their life, and a step needs no look-up.
    const Registry* registry = nullptr;
    std::uint64_t aliveAt = 0;
    OwnerLink owner;
    // A transform target: the handle says whether it lives (unless its owner's life already does),
    // the pointer is what a step writes through once that was checked.
    Ref<Transform> transformRef;
    Transform* transform = nullptr;
    glm::vec3 from{0.0f}, to{0.0f};  // vectors, floats and spin angles (in x)
    glm::quat qFrom{1.0f, 0.0f, 0.0f, 0.0f}, qTo{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat spinRest{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 spinAxis{0.0f, 1.0f, 0.0f};
    // Read when the tween starts, ends or is looked for.
    const void* target = nullptr;
    glm::vec3 goal{0.0f};  // the end value as given (vectors and floats in x)
    glm::quat qGoal{1.0f, 0.0f, 0.0f, 0.0f};
    std::weak_ptr<Material> material;
    std::function<float()> getter;
    std::function<void(float)> setter;
    std::function<void()> onComplete;
  };
  struct OrderEntry {
    std::uint32_t index;
    std::uint32_t generation;
    // The record in that slot (slots never move). Until the entry is marked ended its slot holds
    // this tween: every end goes through Free, which marks it.
    Record* record = nullptr;
    // Copies of the record's state, so a step passes paused and ended tweens without reading them.
    bool paused = false;
    bool ended = false;
  };

  Tween Create(Kind kind, float duration, Object* owner, const void* target);
  Tween CreateOnTransform(Kind kind, Transform& target, float duration, Object* owner);
  template <class Match>
  int KillMatching(Match&& match, bool complete);
  Record* Find(std::uint32_t index, std::uint32_t generation);
  const Record* Find(std::uint32_t index, std::uint32_t generation) const;
  bool Alive(const Record& r) const;
  bool StillAlive(Record& r) const;  // Alive, answered from the registry's release count when it can
  bool IsRotation(const Record& r) const { return r.kind == Kind::Rotation || r.kind == Kind::LocalRotation; }
  void Capture(Record& r);
  // Writes the value at eased fraction e of the current loop into r, the record in slot `index`.
  // Returns false if the write ended the tween (its setter killed it).
  bool Apply(Record& r, std::uint32_t index, std::uint32_t generation, float e);
  // Steps r, the live record in slot `index`, by dt.
  void Advance(Record& r, std::uint32_t index, std::uint32_t generation, double dt);
  // Advance for the common step of a running tween that stays inside its loop and is known to be
  // alive, done in place; false (and r untouched) for every other step, which Advance then takes.
  bool Glide(Record& r, std::uint32_t index, std::uint32_t generation, double dt);
  void Complete(std::uint32_t index, std::uint32_t generation);
  void Finish(std::uint32_t index, std::uint32_t generation);
  void Free(std::uint32_t index, std::uint32_t generation);
  void SetPaused(std::uint32_t index, std::uint32_t generation, bool paused);
  OrderEntry* EntryOf(const Record& r, std::uint32_t index, std::uint32_t generation);
  void ShiftLoop(Record& r);  // an incremental loop: the next one starts where this one ends
  float LoopEnd(const Record& r) const;  // the eased fraction the current loop ends on

  glm::quat SpinPose(const glm::quat& rest, float degrees, const glm::vec3& axis);
  // The half-angle SpinPose last turned by, with its sine and cosine.
  bool spinKnown_ = false;
  float spinHalf_ = 0.0f, spinSin_ = 0.0f, spinCos_ = 1.0f;

  SlotPool<Record> pool_;  // a retired record is reused only after the phase (its callback may be running)
  // Creation order. An ended tween's entry is marked and stays until a quarter of the list is such,
  // then the list is compacted after a phase.
  std::vector<OrderEntry> order_;
  std::size_t endedEntries_ = 0;  // marked entries in order_
  std::size_t retired_ = 0;       // tweens ended since the last recycle
  // An object went since the last phase: paused tweens are checked for a lost owner or target too
  // (otherwise only running ones are; a paused one is checked again whenever it is used).
  bool checkPaused_ = true;
};

// The starters most code uses: the owner is the target's GameObject (for materials: the given
// object or the renderer), the system is the target's runtime's.
Tween TweenPosition(Transform& target, const glm::vec3& to, float duration);
Tween TweenLocalPosition(Transform& target, const glm::vec3& to, float duration);
Tween TweenRotation(Transform& target, const glm::quat& to, float duration);
Tween TweenLocalRotation(Transform& target, const glm::quat& to, float duration);
Tween TweenScale(Transform& target, const glm::vec3& to, float duration);
Tween TweenScale(Transform& target, float uniform, float duration);
// A renderer's own material (copied from the shared one on first use, as material() does).
Tween TweenTiling(MeshRenderer& renderer, const glm::vec2& to, float duration);
Tween TweenOffset(MeshRenderer& renderer, const glm::vec2& to, float duration);
Tween TweenTiling(GameObject& owner, const MaterialPtr& material, const glm::vec2& to, float duration);
Tween TweenOffset(GameObject& owner, const MaterialPtr& material, const glm::vec2& to, float duration);
Tween TweenFloat(GameObject& owner, std::function<float()> getter, std::function<void(float)> setter, float to,
                 float duration);
Tween TweenFloat(Component& owner, std::function<float()> getter, std::function<void(float)> setter, float to,
                 float duration);
// The slider's value through SetValue (so onValueChanged runs), owned by the slider.
Tween TweenSliderValue(Slider& slider, float to, float duration);

int KillTweensOf(GameObject& object, bool complete = false);
int KillTweensOf(Transform& target, bool complete = false);
int KillTweensOf(Component& target, bool complete = false);

}  // namespace sr
