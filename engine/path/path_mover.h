// PathMover: carries its object (the squad's root) along a Path at a speed in units per second.
// Guarantees: while moving it sets the object's world position to the path point at distance() and
// turns it so that forward (+Z) follows the path's tangent with +Y up (backwards motion keeps
// facing along the path); distance() stays within [0, length]; a negative speed moves back and
// holds at the start (still moving, so a positive speed carries on); reaching the end stops the
// movement and raises onReachedEnd once. Stop ends the movement where it stands (StartMoving goes on
// from there); Pause holds it until Resume. Moves in Update on game time.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/path/path.h"

namespace sr {

class PathMover : public Component {
 public:
  Event<> onReachedEnd;

  // Binds a path and puts the object at its start (distance 0).
  void SetPath(Path path);
  const Path& path() const { return path_; }
  bool hasPath() const { return !path_.empty(); }

  void SetSpeed(float unitsPerSecond) { speed_ = unitsPerSecond; }
  float speed() const { return speed_; }

  void StartMoving();
  void Stop();
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }

  bool isMoving() const { return moving_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool reachedEnd() const { return hasPath() && distance_ >= path_.length(); }

  float distance() const { return distance_; }
  float progress() const;  // distance over length, 0 for an empty path
  // Puts the object at `distance` (clamped) at once, moving or not.
  void SetDistance(float distance);

  void Update() override;

 private:
  void Place();

  Path path_;
  float speed_ = 0.0f;
  float distance_ = 0.0f;
  bool moving_ = false;
  bool paused_ = false;
  // The last tangent Place turned to and what it gave: whether it has a turn, and the turn.
  bool turnKnown_ = false;
  bool turnDefined_ = false;
  glm::vec3 turnFrom_{0.0f};
  glm::quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace sr
