/*
 * Converts the locally stored waypoints to world space on each call, so a path already handed out
 * does not follow later moves of the object.
 */
#include "game/level/path_manager.h"

#include "engine/core/transform.h"

namespace game {

sr::Path PathManager::GetPath() const {
  std::vector<glm::vec3> world;
  world.reserve(Waypoints.size());
  for (const glm::vec3& p : Waypoints) world.push_back(transform().TransformPoint(p));
  return sr::Path(std::move(world), SamplesPerSegment);
}

glm::vec3 PathManager::FirstWaypoint() const {
  return Waypoints.empty() ? transform().position() : transform().TransformPoint(Waypoints.front());
}

}  // namespace game
