// BroadPhase: finds the pairs of boxes that may touch, at a cost that grows with the number of
// boxes and their neighbours, never with the square of the count.
// Guarantees: every overlapping pair with at least one "querying" item and colliding layers is
// reported exactly once; pairs whose layers ignore each other are never even visited, so a swarm
// of bullets on a layer that ignores itself costs nothing among itself. Once its buffers have grown
// to the scene's size, a pass allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/world_shape.h"

namespace sr {

class BroadPhase {
 public:
  struct Item {
    Aabb box;
    std::uint32_t layer = 0;  // 0..31
    bool queries = false;     // looks for its own partners (physics: the colliders of bodies)
  };
  struct Pair {
    std::uint32_t a, b;
  };

  // Side of a grid cell. Items covering more than kMaxCells cells are checked against every item
  // instead of being put in the grid.
  float cellSize = 2.0f;
  static constexpr int kMaxCells = 64;

  // layerMasks[l] has bit m set when layer l collides with layer m.
  void FindPairs(const std::vector<Item>& items, const std::uint32_t* layerMasks, std::vector<Pair>& out);

 private:
  struct Entry {
    glm::ivec3 cell;
    std::uint32_t layer;
    std::uint32_t item;
  };
  std::uint32_t Slot(const glm::ivec3& c, std::uint32_t layer) const;

  std::vector<glm::ivec3> cellMin_, cellMax_;
  std::vector<std::uint32_t> large_;
  std::vector<Entry> raw_, sorted_;
  std::vector<std::uint32_t> rawSlot_;
  std::vector<std::uint32_t> bucketStart_;
  std::uint32_t mask_ = 0;
};

}  // namespace sr
