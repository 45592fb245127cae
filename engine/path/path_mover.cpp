// The object is placed from the distance alone, so pausing, stopping or changing speed never makes
// it jump, and the pose is the same whatever the frame rate that got it there.
#include "engine/path/path_mover.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/bitwise_equal.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace sr {

void PathMover::SetPath(Path path) {
  path_ = std::move(path);
  distance_ = 0.0f;
  if (hasPath()) Place();
}

void PathMover::StartMoving() {
  moving_ = true;
  paused_ = false;
  if (hasPath()) Place();
}

void PathMover::Stop() {
  moving_ = false;
  paused_ = false;
}

float PathMover::progress() const {
  const float len = path_.length();
  return len > 0.0f ? distance_ / len : 0.0f;
}

void PathMover::SetDistance(float distance) {
  distance_ = std::clamp(distance, 0.0f, path_.length());
  if (hasPath()) Place();
}

void PathMover::Update() {
  if (!moving_ || paused_ || !hasPath()) return;
  const float len = path_.length();
  distance_ = std::clamp(distance_ + speed_ * time().deltaTime, 0.0f, len);
  Place();
  if (speed_ > 0.0f && distance_ >= len) {
    moving_ = false;
    onReachedEnd.Raise();
  }
}

void PathMover::Place() {
  Transform& t = transform();
  t.SetPosition(path_.PointAt(distance_));
  const glm::vec3 forward = path_.TangentAt(distance_);
  const glm::vec3 up{0.0f, 1.0f, 0.0f};
  // Straight up or down the way is undefined: keep the last turn.
  // Along a straight stretch the way stays the same: its turn is worked out once.
  if (!turnKnown_ || !BitwiseEqual(forward, turnFrom_)) {
    turnKnown_ = true;
    turnFrom_ = forward;
    turnDefined_ = glm::length(glm::cross(forward, up)) > 1e-4f;
    if (turnDefined_) turn_ = glm::quatLookAtLH(forward, up);
  }
  if (turnDefined_) t.SetRotation(turn_);
}

}  // namespace sr
