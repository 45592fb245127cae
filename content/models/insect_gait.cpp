// InsectGait: tripod stepping. A leg's swing follows sin of its phase; it lifts while it swings
// forward (cos > 0) and is planted while it pushes back, which is what reads as "walking" from a
// distance. Poses are recomputed from the rest pose every frame while walking, so nothing drifts;
// standing still, the rest pose is set once.
#include "content/models/insect_gait.h"

#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/bitwise_equal.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace content {

void InsectGait::AddLeg(sr::Transform& pivot, float side, float restYawRadians, float phase, float amount,
                        bool lifts) {
  legs_.push_back({sr::Ref<sr::Transform>(pivot), side, restYawRadians, phase, amount, lifts});
}

void InsectGait::SetBody(sr::Transform& body) {
  body_.Reset(&body);
  bodyRest_ = body.localPosition;
}

void InsectGait::AddWing(sr::Transform& wing, float side) {
  wings_.push_back({sr::Ref<sr::Transform>(wing), side, wing.localRotation});
}

void InsectGait::Start() {
  if (!animator) animator.Reset(GetComponentInParent<sr::Animator>(true));
}

void InsectGait::Update() {
  walking_ = animator && animator->state() == "Walk";
  const float dt = time().deltaTime;
  const float rate = blendSeconds > 0.0f ? dt / blendSeconds : 1.0f;
  weight_ = walking_ ? std::min(1.0f, weight_ + rate) : std::max(0.0f, weight_ - rate);
  if (weight_ > 0.0f) {
    cycle_ = std::fmod(cycle_ + dt * stepsPerSecond, 1.0f);
  } else {
    cycle_ = 0.0f;  // the next walk starts from the same stride
    // At rest the pose is the same every frame: set it once, not on every frame an insect stands.
    if (atRest_) return;
  }
  ApplyPose(cycle_, weight_);
  atRest_ = weight_ <= 0.0f;
}

namespace {

// The turn about Y by `yaw` followed by the turn about Z by `raise` (radians): the product of the two
// axis turns written out, as most of its terms are zero. A planted foot (no raise) needs no trigonometry
// for the second turn.
glm::quat YawThenRaise(float yaw, float raise) {
  const float y = 0.5f * yaw, r = 0.5f * raise;
  const float cy = std::cos(y), sy = std::sin(y);
  const float cr = r == 0.0f ? 1.0f : std::cos(r);
  const float sr = r == 0.0f ? r : std::sin(r);
  return {cy * cr, sy * sr, sy * cr, cy * sr};
}

}  // namespace

void InsectGait::ApplyPose(float cycle, float weight) {
  constexpr float kTau = glm::two_pi<float>();
  const float swing = glm::radians(swingDegrees) * weight;
  const float lift = glm::radians(liftDegrees) * weight;
  // The legs of one set share a phase: each set's sine and cosine are worked out once, from the same
  // numbers, so every leg gets the very value it would get on its own.
  struct Wave {
    float phase, sin, cos;
  };
  std::array<Wave, 2> waves{};
  std::size_t known = 0;
  for (const Leg& leg : legs_) {
    sr::Transform* t = leg.pivot.Get();
    if (!t) continue;
    const Wave* wave = nullptr;
    for (std::size_t i = 0; i < known && !wave; ++i)
      if (sr::BitwiseEqual(waves[i].phase, leg.phase)) wave = &waves[i];
    Wave fresh{};
    if (!wave) {
      const float p = (cycle + leg.phase) * kTau;
      fresh = {leg.phase, std::sin(p), std::cos(p)};
      if (known < waves.size()) waves[known++] = fresh;
      wave = &fresh;
    }
    const float sinP = wave->sin, cosP = wave->cos;
    // A positive swing carries the foot forward (+Z) on either side.
    const float yaw = leg.restYaw - leg.side * swing * leg.amount * sinP;
    const float raise = leg.lifts ? leg.side * lift * std::max(0.0f, cosP) : 0.0f;
    t->SetLocalRotation(YawThenRaise(yaw, raise));
  }
  if (sr::Transform* b = body_.Get()) {
    // Two lifts per cycle, one per tripod; a slight roll towards the planted side.
    const float up = 0.5f - 0.5f * std::cos(2.0f * cycle * kTau);
    b->SetLocalPosition(bodyRest_ + glm::vec3(0.0f, bobHeight * weight * up, 0.0f));
    b->SetLocalRotation(glm::angleAxis(0.05f * weight * std::sin(cycle * kTau), glm::vec3(0, 0, 1)));
  }
  if (wings_.empty()) return;
  // Wings buzz several times per step, all on one beat.
  const float flap = glm::radians(28.0f) * weight * std::sin(cycle * kTau * 6.0f);
  for (const Wing& w : wings_)
    if (sr::Transform* t = w.pivot.Get()) t->SetLocalRotation(glm::angleAxis(w.side * flap, glm::vec3(0, 0, 1)) * w.rest);
}

}  // namespace content
