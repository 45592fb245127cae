// Two uniform grids keyed by (cell, layer) in hashed tables filled by a counting sort (linear, no
// per-pass allocation): one rebuilt every pass for the moving items (a handful are paired with each
// other directly instead), one built by SetResting for the items that stay put. Only querying items look up their cells, in both grids, and only for the
// layers they collide with. A pair that shares several cells is reported from one of them only: the
// cell at the componentwise maximum of the two boxes' first cells, which both always cover.
#include "engine/physics/broad_phase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace sr {

namespace {
// floor(v * inv) held to +-1e9: truncation stepped down below a negative fraction, the same cell
// as the library floor gives, without its long inline sequence (six per item per pass). A bound
// that is not a number lands in cell 1e9 rather than in a conversion without a result.
int CellOf(float v, float inv) {
  const float c = std::max(-1.0e9f, std::min(1.0e9f, v * inv));
  const int i = static_cast<int>(c);
  return i - (c < static_cast<float>(i) ? 1 : 0);
}

// An inverted range (from a bound that is not a number) counts as too many cells: such an item is
// met by the direct tests, never binned.
std::int64_t CellCount(const glm::ivec3& lo, const glm::ivec3& hi) {
  if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z) return INT64_MAX;
  return std::int64_t(hi.x - lo.x + 1) * (hi.y - lo.y + 1) * (hi.z - lo.z + 1);
}
}  // namespace

std::uint32_t BroadPhase::Grid::Slot(const glm::ivec3& c, std::uint32_t layer) const {
  std::uint64_t h = static_cast<std::uint32_t>(c.x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint32_t>(c.y) * 0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<std::uint32_t>(c.z) * 0x165667B19E3779F9ull;
  h ^= layer * 0x27D4EB2F165667C5ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h) & mask;
}

bool BroadPhase::Grid::IsLarge(std::uint32_t i) const { return CellCount(cellMin[i], cellMax[i]) > kMaxCells; }

void BroadPhase::Grid::Cover(const std::vector<Item>& items, float inv, bool queryingOnly) {
  const std::size_t n = items.size();
  cellMin.resize(n);
  cellMax.resize(n);
  large.clear();
  entryCount = 0;
  usedLayers = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (queryingOnly && !items[i].queries) continue;
    const Aabb& b = items[i].box;
    const glm::ivec3 lo{CellOf(b.min.x, inv), CellOf(b.min.y, inv), CellOf(b.min.z, inv)};
    const glm::ivec3 hi{CellOf(b.max.x, inv), CellOf(b.max.y, inv), CellOf(b.max.z, inv)};
    cellMin[i] = lo;
    cellMax[i] = hi;
    const std::int64_t cells = CellCount(lo, hi);
    if (cells > kMaxCells) {
      large.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    entryCount += static_cast<std::size_t>(cells);
    usedLayers |= 1u << items[i].layer;
  }
}

void BroadPhase::Grid::Build(const std::vector<Item>& items, float inv) {
  Cover(items, inv);
  const std::size_t n = items.size();

  // Counting sort of the entries into hashed buckets.
  std::size_t tableSize = 64;
  while (tableSize < 2 * entryCount) tableSize *= 2;
  mask = static_cast<std::uint32_t>(tableSize - 1);
  bucketStart.assign(tableSize + 1, 0);
  raw.resize(entryCount);
  rawSlot.resize(entryCount);
  sorted.resize(entryCount);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::ivec3 lo = cellMin[i];
    const glm::ivec3 hi = cellMax[i];
    if (CellCount(lo, hi) > kMaxCells) continue;
    for (int x = lo.x; x <= hi.x; ++x)
      for (int y = lo.y; y <= hi.y; ++y)
        for (int z = lo.z; z <= hi.z; ++z) {
          const glm::ivec3 c{x, y, z};
          raw[k] = {c, items[i].layer, static_cast<std::uint32_t>(i)};
          const std::uint32_t s = Slot(c, items[i].layer);
          rawSlot[k] = s;
          ++bucketStart[s + 1];
          ++k;
        }
  }
  for (std::size_t s = 0; s < tableSize; ++s) bucketStart[s + 1] += bucketStart[s];
  // Scatter with a moving cursor per bucket.
  for (std::size_t e = 0; e < entryCount; ++e) sorted[bucketStart[rawSlot[e]]++] = raw[e];
  // The cursors now point one past each bucket: shift back to get the starts.
  for (std::size_t s = tableSize; s > 0; --s) bucketStart[s] = bucketStart[s - 1];
  bucketStart[0] = 0;
}

void BroadPhase::SetResting(const std::vector<Item>& resting) {
  restingItems_.assign(resting.begin(), resting.end());
  resting_.Build(restingItems_, 1.0f / std::max(cellSize, 1e-3f));

  // The walk along z pays off when a query's window (its own length, about two cells, plus an
  // item's) meets few items; a field crowded along its length stays with the grid.
  byLowZ_.clear();
  longZ_.clear();
  // As much room as the resting list has: a set that grows later allocates no more than it does.
  byLowZ_.reserve(restingItems_.capacity());
  longZ_.reserve(restingItems_.capacity());
  lowZ_.reserve(restingItems_.capacity());
  reachZ_.reserve(restingItems_.capacity());
  const float longer = 4.0f * cellSize;
  float zLo = 0.0f, zHi = 0.0f, lengths = 0.0f;
  for (std::uint32_t j = 0; j < restingItems_.size(); ++j) {
    const Aabb& b = restingItems_[j].box;
    const float length = b.max.z - b.min.z;
    if (!std::isfinite(b.min.z) || !std::isfinite(b.max.z) || !(length <= longer)) {
      longZ_.push_back(j);
      continue;
    }
    zLo = byLowZ_.empty() ? b.min.z : std::min(zLo, b.min.z);
    zHi = byLowZ_.empty() ? b.max.z : std::max(zHi, b.max.z);
    lengths += length;
    byLowZ_.push_back(j);
  }
  const float count = static_cast<float>(byLowZ_.size());
  const float window = (count > 0.0f ? lengths / count : 0.0f) + 2.0f * cellSize;
  const float met = count * window / std::max(zHi - zLo, window) + static_cast<float>(longZ_.size());
  sweepResting_ = met <= 8.0f;
  if (!sweepResting_) return;
  std::sort(byLowZ_.begin(), byLowZ_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const float za = restingItems_[a].box.min.z, zb = restingItems_[b].box.min.z;
    return za != zb ? za < zb : a < b;
  });
  lowZ_.resize(byLowZ_.size());
  reachZ_.resize(byLowZ_.size());
  float reach = 0.0f;
  for (std::size_t k = 0; k < byLowZ_.size(); ++k) {
    const Aabb& b = restingItems_[byLowZ_[k]].box;
    lowZ_[k] = b.min.z;
    reach = k == 0 ? b.max.z : std::max(reach, b.max.z);
    reachZ_[k] = reach;
  }
}

void BroadPhase::SweepResting(const std::vector<Item>& items, const std::uint32_t* layerMasks,
                              std::vector<Pair>& out) const {
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (!it.queries) continue;
    const std::uint32_t layers = layerMasks[it.layer];
    // Items from `end` on start beyond the query's high z; before `k`, none reaches its low z.
    const auto end = static_cast<std::size_t>(std::upper_bound(lowZ_.begin(), lowZ_.end(), it.box.max.z) - lowZ_.begin());
    for (std::size_t k = end; k > 0 && reachZ_[k - 1] >= it.box.min.z; --k) {
      const std::uint32_t j = byLowZ_[k - 1];
      const Item& other = restingItems_[j];
      if (!((layers >> other.layer) & 1u)) continue;
      if (!it.box.Overlaps(other.box)) continue;
      out.push_back({i, j});
    }
    for (const std::uint32_t j : longZ_) {
      const Item& other = restingItems_[j];
      if (!((layers >> other.layer) & 1u)) continue;
      if (!it.box.Overlaps(other.box)) continue;
      out.push_back({i, j});
    }
  }
}

void BroadPhase::Query(const std::vector<Item>& items, const Grid& grid, const std::vector<Item>& others, bool self,
                       const std::uint32_t* layerMasks, std::vector<Pair>& out) const {
  if (grid.sorted.empty()) return;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (!it.queries) continue;
    const glm::ivec3 lo = grid_.cellMin[i];
    const glm::ivec3 hi = grid_.cellMax[i];
    if (CellCount(lo, hi) > kMaxCells) continue;
    const std::uint32_t layers = layerMasks[it.layer] & grid.usedLayers;
    if (!layers) continue;
    for (int x = lo.x; x <= hi.x; ++x)
      for (int y = lo.y; y <= hi.y; ++y)
        for (int z = lo.z; z <= hi.z; ++z) {
          const glm::ivec3 c{x, y, z};
          for (std::uint32_t rest = layers; rest; rest &= rest - 1) {
            const auto layer = static_cast<std::uint32_t>(std::countr_zero(rest));
            const std::uint32_t s = grid.Slot(c, layer);
            for (std::uint32_t e = grid.bucketStart[s], end = grid.bucketStart[s + 1]; e < end; ++e) {
              const Grid::Entry& en = grid.sorted[e];
              if (en.layer != layer || en.cell != c) continue;
              const std::uint32_t j = en.item;
              if (self && j == i) continue;
              if (self && others[j].queries && j < i) continue;  // that one reports the pair
              if (glm::max(lo, grid.cellMin[j]) != c) continue;
              if (!it.box.Overlaps(others[j].box)) continue;
              out.push_back({static_cast<std::uint32_t>(i), j});
            }
          }
        }
  }
}

void BroadPhase::FindPairs(const std::vector<Item>& items, const std::uint32_t* layerMasks, std::vector<Pair>& out,
                           std::vector<Pair>& restingOut) {
  out.clear();
  restingOut.clear();
  const std::size_t n = items.size();
  const float inv = 1.0f / std::max(cellSize, 1e-3f);
  if (n <= kDirectPairs) {
    // Every pair once, the same pairs the grid would give; only the resting ones are looked up, by
    // the querying items, so only their cells are needed (and none when the walk along z does it).
    if (sweepResting_) {
      grid_.large.clear();
    } else {
      grid_.Cover(items, inv, true);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      const Item& it = items[i];
      const std::uint32_t layers = layerMasks[it.layer];
      for (std::uint32_t j = i + 1; j < n; ++j) {
        const Item& other = items[j];
        if (!it.queries && !other.queries) continue;
        if (!((layers >> other.layer) & 1u)) continue;
        if (!it.box.Overlaps(other.box)) continue;
        out.push_back({i, j});
      }
    }
    grid_.sorted.clear();  // Query reads the moving grid's cells only
  } else {
    grid_.Build(items, inv);
    Query(items, grid_, items, true, layerMasks, out);
  }
  // The walk along z meets every resting item, large or not; the grid leaves the large ones to the
  // passes below.
  if (sweepResting_) {
    SweepResting(items, layerMasks, restingOut);
  } else {
    Query(items, resting_, restingItems_, false, layerMasks, restingOut);
  }

  // Large moving items against everything: the other moving items (the direct pass met them
  // already), then (when they query, and the grid looked up the rest) the resting ones.
  for (const std::uint32_t i : grid_.large) {
    const Item& it = items[i];
    const std::uint32_t layers = layerMasks[it.layer];
    if (n > kDirectPairs) {
      for (std::uint32_t j = 0; j < n; ++j) {
        if (j == i) continue;
        const Item& other = items[j];
        if (!it.queries && !other.queries) continue;
        if (!((layers >> other.layer) & 1u)) continue;
        if (grid_.IsLarge(j) && j < i) continue;  // large pairs once
        if (!it.box.Overlaps(other.box)) continue;
        out.push_back({i, j});
      }
    }
    if (!it.queries || sweepResting_) continue;
    for (std::uint32_t j = 0; j < restingItems_.size(); ++j) {
      const Item& other = restingItems_[j];
      if (!((layers >> other.layer) & 1u)) continue;
      if (!it.box.Overlaps(other.box)) continue;
      restingOut.push_back({i, j});
    }
  }
  if (sweepResting_) return;
  // Large resting items against the small querying moving ones (the large ones met them above).
  for (const std::uint32_t j : resting_.large) {
    const Item& other = restingItems_[j];
    for (std::uint32_t i = 0; i < n; ++i) {
      const Item& it = items[i];
      if (!it.queries || grid_.IsLarge(i)) continue;
      if (!((layerMasks[it.layer] >> other.layer) & 1u)) continue;
      if (!it.box.Overlaps(other.box)) continue;
      restingOut.push_back({i, j});
    }
  }
}

}  // namespace sr
