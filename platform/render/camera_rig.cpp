// CameraRig. Blends start from the view actually shown (even mid-blend), so switching rigs twice in
// quick succession never jumps.
#include "platform/render/camera_rig.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"

namespace sr::gl {

// Update picks the live rig each frame, restarts the blend when that choice changes, works out the
// rig's pose and mixes it with the view shown at the switch. RigPose builds on StandPoint and
// OffsetFrame and keeps a damped position between frames, so Update belongs once in each frame.
// The matrix functions are separate and depend only on the pose they are given.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 f = forward / len;
  glm::vec3 r = glm::cross(up, f);
  // Looking along the up vector leaves no sideways direction, so world +Z stands in for up: a view
  // straight down gets +X as its right and +Z as its up.
  if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), f);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  return glm::quat_cast(glm::mat3(r, u, f));
}

glm::mat4 ViewMatrix(const ViewPose& pose) {
  glm::mat4 world = glm::mat4_cast(pose.rotation);
  world[3] = glm::vec4(pose.position, 1.0f);
  return glm::inverse(world);
}

glm::mat4 ProjectionMatrix(const ViewPose& pose, float aspect, float nearClip, float farClip) {
  if (pose.orthoHeight > 0.0f) {
    // Half extents: an orthoHeight of 20 at aspect 2 shows 10 units up and down and 20 to each
    // side. The field of view plays no part here.
    const float h = 0.5f * pose.orthoHeight, w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(glm::radians(pose.fieldOfView), aspect, nearClip, farClip);
}

glm::quat CameraRig::OffsetFrame(const VirtualCamera& rig) {
  const Transform* f = rig.follow.Get();
  if (rig.offsetSpace != VirtualCamera::OffsetSpace::FollowHeading || f == nullptr) return {1.0f, 0.0f, 0.0f, 0.0f};
  const glm::vec3 forward = f->forward();
  if (forward.x * forward.x + forward.z * forward.z < 1e-8f) return {1.0f, 0.0f, 0.0f, 0.0f};  // facing straight up
  // Only the heading is kept, so a target that pitches or rolls does not tilt the offsets. Forward
  // +Z gives 0 degrees, +X gives 90.
  return glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::vec3 CameraRig::StandPoint(const VirtualCamera& rig) {
  if (const Transform* f = rig.follow.Get()) return f->position() + OffsetFrame(rig) * rig.offset;
  return rig.transform().position();
}

ViewPose CameraRig::RigPose(VirtualCamera& rig, float realDt) {
  ViewPose p;
  p.fieldOfView = rig.fieldOfView;
  const glm::quat frame = OffsetFrame(rig);
  const glm::vec3 target = StandPoint(rig);
  // The exponential form makes the lag independent of frame rate: for a still target, two half
  // steps close the same gap as one full step. After followDamping seconds about 63% of the gap is
  // gone.
  if (rig.followDamping > 0.0f && realDt > 0.0f)
    damped_ += (target - damped_) * (1.0f - std::exp(-realDt / rig.followDamping));
  else
    damped_ = target;
  p.position = damped_;
  // Aimed from the damped position, so the target stays centred while the rig lags behind.
  if (Transform* l = rig.lookAt.Get())
    p.rotation = LookRotation(l->position() + frame * rig.lookAtOffset - p.position);
  else
    p.rotation = rig.transform().rotation();
  return p;
}

ViewPose CameraRig::Update(Runtime& runtime, float realDt) {
  if (!camera_ || !camera_->isActiveAndEnabled()) camera_.Reset(runtime.FindObjectOfType<Camera>());

  VirtualCamera* best = nullptr;
  if (const VirtualCameras* rigs = runtime.GetSystem<VirtualCameras>()) {
    for (const Ref<VirtualCamera>& ref : rigs->items()) {
      VirtualCamera* v = ref.Get();
      if (!v || !v->enabled() || !v->gameObject().activeInHierarchy() || v->gameObject().destroyQueued()) continue;
      if (!best || v->priority > best->priority ||
          (v->priority == best->priority && v->creationSequence() > best->creationSequence()))
        best = v;
    }
  }

  // A destroyed live rig reads as null and would equal a null best; hadLive_ catches that case, so
  // the view still blends to the plain camera.
  if (best != live_.Get() || (!best && hadLive_)) {
    const bool snap = !started_;
    live_.Reset(best);
    hadLive_ = best != nullptr;
    from_ = last_;
    blendT_ = 0.0f;
    // The first Update has no earlier view to blend from, so its duration is 0 and the view starts
    // on its target.
    blendDuration_ = snap ? 0.0f : (camera_ ? camera_->blendSeconds : 0.5f);
    // Damping restarts at the new rig's own point; otherwise the old rig's lag would be added to
    // the blend.
    if (best) damped_ = StandPoint(*best);
  } else {
    blendT_ += realDt;
  }
  started_ = true;

  ViewPose target;
  if (best) {
    target = RigPose(*best, realDt);
  } else if (const Camera* cam = camera_.Get()) {
    target.position = cam->transform().position();
    target.rotation = cam->transform().rotation();
    target.fieldOfView = cam->fieldOfView;
  }

  ViewPose out = target;
  if (blendT_ < blendDuration_) {
    // The switch frame has blendT_ 0 and so repeats the last view. A quarter of the way through,
    // the eased weight is about 0.16.
    const float t = glm::smoothstep(0.0f, 1.0f, blendT_ / blendDuration_);
    out.position = glm::mix(from_.position, target.position, t);
    out.rotation = glm::slerp(from_.rotation, target.rotation, t);
    out.fieldOfView = glm::mix(from_.fieldOfView, target.fieldOfView, t);
  }
  last_ = out;
  return out;
}

}  // namespace sr::gl
