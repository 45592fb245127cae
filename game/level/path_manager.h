// PathManager: the path of a level, its ordered waypoints set on the level template. The squad finds
// the first one among the descendants of its level container and binds its path mover to it.
// Guarantees: waypoints are kept in the object's local space, so the path moves with the level;
// GetPath and FirstWaypoint read them in world space at the moment of the call.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/path/path.h"

namespace game {

class PathManager : public sr::Component {
 public:
  // Set on the template: the waypoints in order, local to this object. A path needs at least two.
  std::vector<glm::vec3> Waypoints;
  int SamplesPerSegment = 32;

  std::size_t WaypointCount() const { return Waypoints.size(); }
  // The path through the waypoints in world space (empty without waypoints).
  sr::Path GetPath() const;
  // The first waypoint in world space (the object's own position without waypoints).
  glm::vec3 FirstWaypoint() const;
};

}  // namespace game
