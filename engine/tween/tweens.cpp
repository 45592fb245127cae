// Tweens: slots hold the records, `order_` lists them in creation order with their paused and ended
// marks, so a step reads only the records of running tweens. A frame's phase advances the tweens
// that existed before it by the frame's delta, then gives every tween started during the phase (by a
// completion callback, say) a zero-length step, so their start values are read and the zero-duration
// ones complete now; this repeats until no new tween appears. Values are written from the start value
// captured on the first step, so a tween never drifts.
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/bitwise_equal.h"
#include "engine/core/game_object.h"
#include "engine/core/quat_product.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/slider.h"

namespace sr {

namespace {
// Clock sums of float frame deltas land a hair either side of a duration.
constexpr double kEpsilon = 1e-6;

const void* Key(const Object* o) { return static_cast<const void*>(o); }

}  // namespace

// The pose of a spin `degrees` round from rest: rest * angleAxis(radians(degrees), axis), glm's
// formula written out so the sine and cosine of the last half-angle can be reused. Spins started
// together (the cash of a level) share their angle every frame, and the library call is most of a
// spin's cost.
[[gnu::always_inline]] inline glm::quat Tweens::SpinPose(const glm::quat& rest, float degrees, const glm::vec3& axis) {
  const float half = glm::radians(degrees) * 0.5f;
  if (!spinKnown_ || !BitwiseEqual(half, spinHalf_)) {
    spinKnown_ = true;
    spinHalf_ = half;
    spinSin_ = std::sin(half);
    spinCos_ = std::cos(half);
  }
  return QuatProduct(rest, glm::quat(spinCos_, axis * spinSin_));
}

Tweens::~Tweens() = default;

// ---------------------------------------------------------------- starters

Tween Tweens::Create(Kind kind, float duration, Object* owner, const void* target) {
  const auto slot = pool_.Acquire();
  Record& r = pool_.At(slot.index);
  r = Record{};
  r.kind = kind;
  r.duration = std::max(0.0f, duration);
  r.owner = OwnerLink(owner);
  r.target = target ? target : Key(owner);
  r.registry = owner ? owner->registry() : nullptr;
  r.orderAt = static_cast<std::uint32_t>(order_.size());
  order_.push_back({slot.index, slot.generation, &r});
  return Tween(this, slot.index, slot.generation);
}

Tween Tweens::CreateOnTransform(Kind kind, Transform& target, float duration, Object* owner) {
  Tween t = Create(kind, duration, owner, Key(&target));
  Record& r = pool_.At(t.index_);
  r.transformRef.Reset(&target);
  r.transform = &target;
  if (!owner) r.registry = target.registry();
  else if (r.registry != target.registry()) r.registry = nullptr;  // two lives to look up
  // A transform goes only with its object, after every component of it: while an owner that is one
  // of them lives, so does the target, and the owner's check is enough.
  const GameObject& go = target.gameObject();
  const Object* o = owner;
  bool held = o && o == static_cast<const Object*>(&go);
  for (const auto& c : go.components()) held = held || (o && o == static_cast<const Object*>(c.get()));
  r.ownerHoldsTarget = held;
  return t;
}

Tween Tweens::Position(Transform& target, const glm::vec3& to, float duration, Object* owner) {
  Tween t = CreateOnTransform(Kind::Position, target, duration, owner);
  pool_.At(t.index_).goal = to;
  return t;
}

Tween Tweens::LocalPosition(Transform& target, const glm::vec3& to, float duration, Object* owner) {
  Tween t = CreateOnTransform(Kind::LocalPosition, target, duration, owner);
  pool_.At(t.index_).goal = to;
  return t;
}

Tween Tweens::Rotation(Transform& target, const glm::quat& to, float duration, Object* owner) {
  Tween t = CreateOnTransform(Kind::Rotation, target, duration, owner);
  pool_.At(t.index_).qGoal = glm::normalize(to);
  return t;
}

Tween Tweens::LocalRotation(Transform& target, const glm::quat& to, float duration, Object* owner) {
  Tween t = CreateOnTransform(Kind::LocalRotation, target, duration, owner);
  pool_.At(t.index_).qGoal = glm::normalize(to);
  return t;
}

Tween Tweens::Scale(Transform& target, const glm::vec3& to, float duration, Object* owner) {
  Tween t = CreateOnTransform(Kind::Scale, target, duration, owner);
  pool_.At(t.index_).goal = to;
  return t;
}

Tween Tweens::Tiling(const MaterialPtr& material, const glm::vec2& to, float duration, Object* owner) {
  Tween t = Create(Kind::Tiling, duration, owner, material.get());
  Record& r = pool_.At(t.index_);
  r.registry = nullptr;  // a material's life is not the registry's to tell
  r.material = material;
  r.goal = glm::vec3(to, 0.0f);
  return t;
}

Tween Tweens::Offset(const MaterialPtr& material, const glm::vec2& to, float duration, Object* owner) {
  Tween t = Create(Kind::Offset, duration, owner, material.get());
  Record& r = pool_.At(t.index_);
  r.registry = nullptr;  // a material's life is not the registry's to tell
  r.material = material;
  r.goal = glm::vec3(to, 0.0f);
  return t;
}

Tween Tweens::LocalSpin(Transform& target, const glm::quat& rest, const glm::vec3& axis, float degrees,
                        float duration, Object* owner) {
  Tween t = CreateOnTransform(Kind::LocalSpin, target, duration, owner);
  Record& r = pool_.At(t.index_);
  r.spinRest = rest;
  r.spinAxis = axis;
  r.goal = glm::vec3(degrees, 0.0f, 0.0f);
  return t;
}

Tween Tweens::Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                    Object* owner, const void* target) {
  Tween t = Create(Kind::Float, duration, owner, target);
  Record& r = pool_.At(t.index_);
  r.getter = std::move(getter);
  r.setter = std::move(setter);
  r.goal = glm::vec3(to, 0.0f, 0.0f);
  return t;
}

// ---------------------------------------------------------------- records

Tweens::Record* Tweens::Find(std::uint32_t index, std::uint32_t generation) { return pool_.Get(index, generation); }

const Tweens::Record* Tweens::Find(std::uint32_t index, std::uint32_t generation) const {
  return pool_.Get(index, generation);
}

bool Tweens::Alive(const Record& r) const {
  if (!r.owner.Alive()) return false;
  switch (r.kind) {
    case Kind::Position:
    case Kind::LocalPosition:
    case Kind::Rotation:
    case Kind::LocalRotation:
    case Kind::Scale:
    case Kind::LocalSpin: return r.ownerHoldsTarget || static_cast<bool>(r.transformRef);
    case Kind::Tiling:
    case Kind::Offset: return !r.material.expired();
    case Kind::Float: return static_cast<bool>(r.setter);
  }
  return false;
}

bool Tweens::StillAlive(Record& r) const {
  // Objects only ever leave: if none has since this tween's owner and target were last seen alive,
  // they still are.
  if (r.registry && r.aliveAt == r.registry->releases() + 1) return true;
  if (!Alive(r)) return false;
  if (r.registry) r.aliveAt = r.registry->releases() + 1;
  return true;
}

Tweens::OrderEntry* Tweens::EntryOf(const Record& r, std::uint32_t index, std::uint32_t generation) {
  if (r.orderAt >= order_.size()) return nullptr;
  OrderEntry& e = order_[r.orderAt];
  return e.index == index && e.generation == generation ? &e : nullptr;
}

// Retired, not freed: the record of a running callback stays intact until the phase ends.
void Tweens::Free(std::uint32_t index, std::uint32_t generation) {
  const Record* r = Find(index, generation);
  if (!r) return;
  if (OrderEntry* e = EntryOf(*r, index, generation)) {
    e->ended = true;
    ++endedEntries_;
  }
  pool_.Retire(index);
  ++retired_;
}

void Tweens::SetPaused(std::uint32_t index, std::uint32_t generation, bool paused) {
  Record* r = Find(index, generation);
  if (!r) return;
  r->paused = paused;
  if (OrderEntry* e = EntryOf(*r, index, generation)) e->paused = paused;
}

void Tweens::Capture(Record& r) {
  switch (r.kind) {
    case Kind::Position: r.from = r.transform->position(); break;
    case Kind::LocalPosition: r.from = r.transform->localPosition; break;
    case Kind::Scale: r.from = r.transform->localScale; break;
    case Kind::LocalSpin: r.from = glm::vec3(0.0f); break;  // the angle turned from the rest rotation
    case Kind::Rotation: r.qFrom = r.transform->rotation(); break;
    case Kind::LocalRotation: r.qFrom = r.transform->localRotation; break;
    case Kind::Tiling:
      if (auto m = r.material.lock()) r.from = glm::vec3(m->tiling, 0.0f);
      break;
    case Kind::Offset:
      if (auto m = r.material.lock()) r.from = glm::vec3(m->offset, 0.0f);
      break;
    case Kind::Float: r.from = glm::vec3(r.getter ? r.getter() : 0.0f, 0.0f, 0.0f); break;
  }
  if (IsRotation(r)) {
    r.qTo = r.relative ? glm::normalize(r.qFrom * r.qGoal) : r.qGoal;
  } else {
    r.to = r.relative ? r.from + r.goal : r.goal;
  }
}

void Tweens::ShiftLoop(Record& r) {
  if (IsRotation(r)) {
    const glm::quat delta = r.qTo * glm::inverse(r.qFrom);
    r.qFrom = r.qTo;
    r.qTo = glm::normalize(delta * r.qTo);
  } else {
    const glm::vec3 delta = r.to - r.from;
    r.from = r.to;
    r.to += delta;
  }
}

float Tweens::LoopEnd(const Record& r) const {
  return r.loopType == LoopType::Yoyo && (r.loopsDone % 2) == 1 ? 0.0f : 1.0f;
}

bool Tweens::Apply(Record& r, std::uint32_t index, std::uint32_t generation, float e) {
  if (IsRotation(r)) {
    // glm's slerp turns the short way round (it flips one end when their dot is negative).
    const glm::quat q = glm::normalize(glm::slerp(r.qFrom, r.qTo, e));
    if (r.kind == Kind::Rotation)
      r.transform->SetRotation(q);
    else
      r.transform->SetLocalRotation(q);
    return true;
  }
  if (r.kind == Kind::LocalSpin) {
    // The angle is the x of the vector lerp below, worked out alone.
    r.transform->SetLocalRotation(SpinPose(r.spinRest, r.from.x + (r.to.x - r.from.x) * e, r.spinAxis));
    return true;
  }
  const glm::vec3 v = r.from + (r.to - r.from) * e;
  switch (r.kind) {
    case Kind::Position: r.transform->SetPosition(v); break;
    case Kind::LocalPosition: r.transform->SetLocalPosition(v); break;
    case Kind::Scale: r.transform->SetLocalScale(v); break;
    case Kind::LocalSpin: break;
    case Kind::Tiling:
      if (auto m = r.material.lock()) m->tiling = glm::vec2(v);
      break;
    case Kind::Offset:
      if (auto m = r.material.lock()) m->offset = glm::vec2(v);
      break;
    case Kind::Float:
      // Game code behind a setter may start or kill tweens; the record stays put (slots are boxed
      // and not reused within the phase), but this tween may be gone afterwards.
      r.setter(v.x);
      return pool_.IsAlive(index, generation);
    case Kind::Rotation:
    case Kind::LocalRotation: break;
  }
  return true;
}

// ---------------------------------------------------------------- stepping

void Tweens::Advance(Record& r, std::uint32_t index, std::uint32_t generation, double dt) {
  // A paused tween that lost its owner or target reads as ended whenever asked; its slot goes in
  // the first phase after an object was destroyed, so a hidden pool's many paused motions cost
  // nothing per frame.
  if (r.paused) {
    if (checkPaused_ && !Alive(r)) Free(index, generation);
    return;
  }
  if (!StillAlive(r)) {
    Free(index, generation);  // owner or target gone: end without a word
    return;
  }
  if (!r.started) {
    r.started = true;
    Capture(r);  // a getter is game code: it may end this tween (the record stays put)
    if (!pool_.IsAlive(index, generation)) return;
  }
  r.elapsed += dt;
  if (r.duration <= 0.0) {
    Complete(index, generation);
    return;
  }
  if (r.elapsed + kEpsilon >= r.duration) {  // most steps stay inside their loop
    // Pay every loop boundary this step crossed (a long frame may cross several).
    while ((r.loops < 0 || r.loopsDone + 1 < r.loops) && r.elapsed + kEpsilon >= r.duration) {
      r.elapsed = std::max(0.0, r.elapsed - r.duration);
      ++r.loopsDone;
      if (r.loopType == LoopType::Incremental) ShiftLoop(r);
    }
    if (r.loops >= 0 && r.loopsDone + 1 >= r.loops && r.elapsed + kEpsilon >= r.duration) {
      Finish(index, generation);
      return;
    }
  }
  const float p = static_cast<float>(std::clamp(r.elapsed / r.duration, 0.0, 1.0));
  const bool backwards = r.loopType == LoopType::Yoyo && (r.loopsDone % 2) == 1;
  Apply(r, index, generation, Evaluate(r.ease, backwards ? 1.0f - p : p));
}

// Exactly the steps Advance would take for such a tween, in the same order and precision.
[[gnu::always_inline]] inline bool Tweens::Glide(Record& r, std::uint32_t index, std::uint32_t generation,
                                                double dt) {
  if (r.paused || !r.started || !(r.duration > 0.0)) return false;
  if (!r.registry || r.aliveAt != r.registry->releases() + 1) return false;
  const double elapsed = r.elapsed + dt;
  if (elapsed + kEpsilon >= r.duration) return false;
  r.elapsed = elapsed;
  const float p = static_cast<float>(std::clamp(elapsed / r.duration, 0.0, 1.0));
  const bool backwards = r.loopType == LoopType::Yoyo && (r.loopsDone & 1) != 0;  // loops are counted up from 0
  const float e = Evaluate(r.ease, backwards ? 1.0f - p : p);
  switch (r.kind) {
    case Kind::LocalSpin:
      r.transform->SetLocalRotation(SpinPose(r.spinRest, r.from.x + (r.to.x - r.from.x) * e, r.spinAxis));
      break;
    case Kind::LocalPosition: r.transform->SetLocalPosition(r.from + (r.to - r.from) * e); break;
    case Kind::Scale: r.transform->SetLocalScale(r.from + (r.to - r.from) * e); break;
    default: Apply(r, index, generation, e); break;
  }
  return true;
}

void Tweens::Complete(std::uint32_t index, std::uint32_t generation) {
  Record* r = Find(index, generation);
  if (!r) return;
  if (!Alive(*r)) {
    Free(index, generation);
    return;
  }
  if (!r->started) {
    r->started = true;
    Capture(*r);
    if (!Find(index, generation)) return;
  }
  // Finite loops jump to the end of the last one; an endless tween ends with its current loop.
  while (r->loops > 0 && r->loopsDone + 1 < r->loops) {
    ++r->loopsDone;
    if (r->loopType == LoopType::Incremental) ShiftLoop(*r);
  }
  Finish(index, generation);
}

void Tweens::Finish(std::uint32_t index, std::uint32_t generation) {
  Record* r = Find(index, generation);
  if (!r) return;
  if (!Apply(*r, index, generation, LoopEnd(*r))) return;
  std::function<void()> callback = std::move(r->onComplete);
  r->onComplete = nullptr;
  Free(index, generation);
  if (callback) callback();
}

void Tweens::AfterUpdate(Runtime&, float gameDt, float realDt) {
  // The tweens that existed before the phase, by the frame's delta.
  const double gameStep = gameDt, realStep = realDt;
  std::size_t end = order_.size();
  for (std::size_t i = 0; i < end; ++i) {
    const OrderEntry e = order_[i];  // a copy: callbacks may append to order_
    if (e.ended || (e.paused && !checkPaused_)) continue;
    assert(pool_.Get(e.index, e.generation) == e.record);
    Record& r = *e.record;
    const double dt = r.realClock ? realStep : gameStep;
    if (!Glide(r, e.index, e.generation, dt)) Advance(r, e.index, e.generation, dt);
  }
  // Then every tween started meanwhile (by a callback), with a zero step, until none appears.
  std::size_t begin = end;
  end = order_.size();
  for (int pass = 1; begin < end && pass < 64; ++pass) {
    for (std::size_t i = begin; i < end; ++i) {
      const OrderEntry e = order_[i];
      if (e.ended || (e.paused && !checkPaused_)) continue;
      assert(pool_.Get(e.index, e.generation) == e.record);
      Advance(*e.record, e.index, e.generation, 0.0);
    }
    begin = end;
    end = order_.size();
  }
  checkPaused_ = false;
  if (retired_ == 0) return;
  retired_ = 0;
  // Drops callbacks and their captures now that none can be running.
  pool_.Recycle([](Record& r) { r = Record{}; });
  if (endedEntries_ * 4 < order_.size()) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const OrderEntry e = order_[i];
    if (e.ended || !pool_.IsAlive(e.index, e.generation)) continue;
    pool_.At(e.index).orderAt = static_cast<std::uint32_t>(kept);
    order_[kept++] = e;
  }
  order_.resize(kept);
  endedEntries_ = 0;
}

void Tweens::OnObjectDestroyed(Runtime&, GameObject&) { checkPaused_ = true; }

// ---------------------------------------------------------------- kills and queries

template <class Match>
int Tweens::KillMatching(Match&& match, bool complete) {
  int count = 0;
  // Completion callbacks may start tweens: those are not part of this kill.
  const std::size_t n = order_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const OrderEntry e = order_[i];
    if (e.ended) continue;
    const Record* r = Find(e.index, e.generation);
    if (!r) continue;
    if (!Alive(*r)) {
      Free(e.index, e.generation);
      continue;
    }
    const void* owner = Key(r->owner.Get());
    if (!match(r->target) && !(owner && match(owner))) continue;
    ++count;
    if (complete)
      Complete(e.index, e.generation);
    else
      Free(e.index, e.generation);
  }
  return count;
}

int Tweens::KillTweensOf(const void* target, bool complete) {
  if (!target) return 0;
  return KillMatching([target](const void* key) { return key == target; }, complete);
}

int Tweens::KillTweensOf(const GameObject& object, bool complete) {
  return KillMatching(
      [&object](const void* key) {
        if (key == Key(&object) || key == Key(&object.transform())) return true;
        for (const auto& c : object.components())
          if (key == Key(c.get())) return true;
        return false;
      },
      complete);
}

void Tweens::KillAll() {
  for (std::size_t i = 0; i < order_.size(); ++i) Free(order_[i].index, order_[i].generation);
}

std::size_t Tweens::ActiveCount() const {
  std::size_t n = 0;
  for (const OrderEntry& e : order_)
    if (const Record* r = Find(e.index, e.generation); r && Alive(*r)) ++n;
  return n;
}

// ---------------------------------------------------------------- free starters

namespace {
Tweens& SystemOf(const GameObject& go) { return go.runtime().GetOrAddSystem<Tweens>(); }
}  // namespace

Tween TweenPosition(Transform& target, const glm::vec3& to, float duration) {
  GameObject& go = target.gameObject();
  return SystemOf(go).Position(target, to, duration, &go);
}

Tween TweenLocalPosition(Transform& target, const glm::vec3& to, float duration) {
  GameObject& go = target.gameObject();
  return SystemOf(go).LocalPosition(target, to, duration, &go);
}

Tween TweenRotation(Transform& target, const glm::quat& to, float duration) {
  GameObject& go = target.gameObject();
  return SystemOf(go).Rotation(target, to, duration, &go);
}

Tween TweenLocalRotation(Transform& target, const glm::quat& to, float duration) {
  GameObject& go = target.gameObject();
  return SystemOf(go).LocalRotation(target, to, duration, &go);
}

Tween TweenScale(Transform& target, const glm::vec3& to, float duration) {
  GameObject& go = target.gameObject();
  return SystemOf(go).Scale(target, to, duration, &go);
}

Tween TweenScale(Transform& target, float uniform, float duration) {
  return TweenScale(target, glm::vec3(uniform), duration);
}

Tween TweenTiling(MeshRenderer& renderer, const glm::vec2& to, float duration) {
  renderer.material();  // the renderer's own instance from now on
  return SystemOf(renderer.gameObject()).Tiling(renderer.sharedMaterial(), to, duration, &renderer);
}

Tween TweenOffset(MeshRenderer& renderer, const glm::vec2& to, float duration) {
  renderer.material();
  return SystemOf(renderer.gameObject()).Offset(renderer.sharedMaterial(), to, duration, &renderer);
}

Tween TweenTiling(GameObject& owner, const MaterialPtr& material, const glm::vec2& to, float duration) {
  return SystemOf(owner).Tiling(material, to, duration, &owner);
}

Tween TweenOffset(GameObject& owner, const MaterialPtr& material, const glm::vec2& to, float duration) {
  return SystemOf(owner).Offset(material, to, duration, &owner);
}

Tween TweenFloat(GameObject& owner, std::function<float()> getter, std::function<void(float)> setter, float to,
                 float duration) {
  return SystemOf(owner).Float(std::move(getter), std::move(setter), to, duration, &owner);
}

Tween TweenFloat(Component& owner, std::function<float()> getter, std::function<void(float)> setter, float to,
                 float duration) {
  return SystemOf(owner.gameObject()).Float(std::move(getter), std::move(setter), to, duration, &owner);
}

Tween TweenSliderValue(Slider& slider, float to, float duration) {
  Slider* s = &slider;  // safe: the tween dies with the slider it owns
  return SystemOf(slider.gameObject())
      .Float([s] { return s->value(); }, [s](float v) { s->SetValue(v); }, to, duration, &slider);
}

int KillTweensOf(GameObject& object, bool complete) { return SystemOf(object).KillTweensOf(object, complete); }

int KillTweensOf(Transform& target, bool complete) {
  return SystemOf(target.gameObject()).KillTweensOf(static_cast<const Object&>(target), complete);
}

int KillTweensOf(Component& target, bool complete) {
  return SystemOf(target.gameObject()).KillTweensOf(static_cast<const Object&>(target), complete);
}

}  // namespace sr
