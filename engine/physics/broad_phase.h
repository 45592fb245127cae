// BroadPhase: finds the pairs of boxes that may touch, at a cost that grows with the number of
// boxes and their neighbours, never with the square of the count.
// Guarantees: every overlapping pair with at least one "querying" item and colliding layers is
// reported exactly once; pairs whose layers ignore each other are never even visited, so a swarm
// of bullets on a layer that ignores itself costs nothing among itself. Items that stay put (the
// still triggers of a level) are binned once by SetResting and kept until the next SetResting, so a
// pass costs what the moving items cost; when they are strung out along a road, moving items find
// them by z instead of by cell. Once its buffers have grown to the scene's size, neither
// call allocates.
#pragma once

#include <cstddef>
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
  // instead of being put in the grid. A change applies from the next SetResting on for resting items.
  float cellSize = 2.0f;
  static constexpr int kMaxCells = 64;
  // Up to this many moving items are paired with each other directly: for a handful of bodies a
  // pass over every pair touches less memory than hashing them into a grid.
  static constexpr std::size_t kDirectPairs = 24;

  // Bins the items that stay put; their `queries` is ignored (they never look for partners).
  void SetResting(const std::vector<Item>& resting);
  // Pairs among `items` go to `out` (indices into items); pairs of a querying item with a resting
  // one go to `restingOut` (a: index into items, b: index into the resting list last set).
  // layerMasks[l] has bit m set when layer l collides with layer m.
  void FindPairs(const std::vector<Item>& items, const std::uint32_t* layerMasks, std::vector<Pair>& out,
                 std::vector<Pair>& restingOut);
  // The resting set last set is long and sparse enough along z that querying items search it
  // along z rather than in its grid.
  bool searchesRestingAlongZ() const { return sweepResting_; }

 private:
  // A hashed uniform grid keyed by (cell, layer), filled by a counting sort.
  struct Grid {
    struct Entry {
      glm::ivec3 cell;
      std::uint32_t layer;
      std::uint32_t item;
    };
    std::vector<glm::ivec3> cellMin, cellMax;
    std::vector<std::uint32_t> large;
    std::vector<Entry> raw, sorted;
    std::vector<std::uint32_t> rawSlot, bucketStart;
    std::uint32_t mask = 0;
    std::uint32_t usedLayers = 0;
    std::size_t entryCount = 0;  // cells covered by the small items

    // The cells every item covers (and which items are large); Build then bins the small ones.
    // With `queryingOnly` the other items are skipped: their cells are left as they were and they
    // are never listed as large or counted.
    void Cover(const std::vector<Item>& items, float inv, bool queryingOnly = false);
    void Build(const std::vector<Item>& items, float inv);
    std::uint32_t Slot(const glm::ivec3& c, std::uint32_t layer) const;
    bool IsLarge(std::uint32_t i) const;
  };
  // Grid queries of every querying small item of `items` (binned in grid_) against `grid`, whose
  // items are `others`; `self` when the grid is grid_ itself.
  void Query(const std::vector<Item>& items, const Grid& grid, const std::vector<Item>& others, bool self,
             const std::uint32_t* layerMasks, std::vector<Pair>& out) const;

  // A resting set strung out along z (a level's road) searched along z by the querying items:
  // its items sorted by their low z, with the running maximum of their high z, so a query finds
  // its end by bisection and walks back only while an earlier item can still reach it. Items long
  // in z (or with bounds that are not numbers) are met by every query instead.
  void SweepResting(const std::vector<Item>& items, const std::uint32_t* layerMasks, std::vector<Pair>& out) const;

  Grid grid_, resting_;
  std::vector<Item> restingItems_;
  bool sweepResting_ = false;  // the direct pass searches the resting set along z, not in its grid
  std::vector<std::uint32_t> byLowZ_, longZ_;
  std::vector<float> lowZ_, reachZ_;  // per byLowZ_ entry: its low z, the highest high z so far
};

}  // namespace sr
