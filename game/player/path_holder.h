// Path_Holder: the level's path, carried by an object of the level template. The squad finds the
// first one among the descendants of the level container (inactive ones included) and binds its
// path mover to it.
#pragma once

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/path/path.h"

namespace game {

class Path_Holder : public sr::Component {
 public:
  // Set on the template: the waypoints, in world space (the level container sits at the origin).
  sr::Path path;

  void SetWaypoints(std::vector<glm::vec3> waypoints) { path.SetWaypoints(std::move(waypoints)); }
};

}  // namespace game
