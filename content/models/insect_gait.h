// InsectGait: the procedural walk of a code-built insect. It follows its Animator's state: on
// "Walk" the legs step in an alternating tripod (the spider's eight in two sets of four), the body
// bobs and wings flutter; on any other state ("Idle") everything eases back to its rest pose and
// then holds exactly still.
// Guarantees: the rest pose is the pose the model was built in; blending in and out takes
// `blendSeconds` of game time; the motion runs on game time, so a paused game freezes it; no
// allocation per frame.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace content {

class InsectGait : public sr::Component {
 public:
  float stepsPerSecond = 3.0f;  // full gait cycles per second; game code may match it to run speed
  float swingDegrees = 24.0f;   // forward/back reach of a stepping leg
  float liftDegrees = 22.0f;    // how far a leg rises while it swings forward
  float bobHeight = 0.03f;      // body rise per step, in model units
  float blendSeconds = 0.15f;
  // The animator whose state is followed. When empty at Start, the nearest Animator on this object
  // or its ancestors is used.
  sr::Ref<sr::Animator> animator;

  // The builder registers the parts it moves. `side` is +1 for right legs, -1 for left; `phase` in
  // turns (0 or 0.5 for the two tripods); `amount` scales the swing (arms held up move less).
  void AddLeg(sr::Transform& pivot, float side, float restYawRadians, float phase, float amount = 1.0f,
              bool lifts = true);
  void SetBody(sr::Transform& body);
  void AddWing(sr::Transform& wing, float side);

  int legCount() const { return static_cast<int>(legs_.size()); }
  bool walking() const { return walking_; }
  float walkWeight() const { return weight_; }  // 0 at rest, 1 in full stride

  void Start() override;
  void Update() override;

  // The pose for a cycle position and weight; Update applies it, tests and tools may too.
  void ApplyPose(float cycle, float weight);

 private:
  bool atRest_ = false;  // the rest pose is applied and nothing has moved since
  struct Leg {
    sr::Ref<sr::Transform> pivot;
    float side;
    float restYaw;
    float phase;
    float amount;
    bool lifts;
  };
  struct Wing {
    sr::Ref<sr::Transform> pivot;
    float side;
    glm::quat rest;
  };
  std::vector<Leg> legs_;
  std::vector<Wing> wings_;
  sr::Ref<sr::Transform> body_;
  glm::vec3 bodyRest_{0.0f};
  float cycle_ = 0.0f;  // turns, wrapped to [0, 1)
  float weight_ = 0.0f;
  bool walking_ = false;
};

}  // namespace content
