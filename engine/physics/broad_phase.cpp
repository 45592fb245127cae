// Two uniform grids keyed by (cell, layer) in hashed tables filled by a counting sort (linear, no
// per-pass allocation): one rebuilt every pass for the moving items (a handful are paired with each
// other directly instead), one built by SetResting for the items that stay put. Only querying items look up their cells, in both grids, and only for the
// layers they collide with. A pair that shares several cells is reported from one of them only: the
// cell at the componentwise maximum of the two boxes' first cells, which both always cover.
#include "engine/physics/broad_phase.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sr {

namespace {
// floor(v * inv) held to +-1e9: truncation stepped down below a negative fraction, the same cell
// as the library floor gives, without its long inline sequence (six per item per pass).
int CellOf(float v, float inv) {
  const float c = std::clamp(v * inv, -1.0e9f, 1.0e9f);
  const int i = static_cast<int>(c);
  return i - (c < static_cast<float>(i) ? 1 : 0);
}

std::int64_t CellCount(const glm::ivec3& lo, const glm::ivec3& hi) {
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
    // the querying items, so only their cells are needed.
    grid_.Cover(items, inv, true);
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
  Query(items, resting_, restingItems_, false, layerMasks, restingOut);

  // Large moving items against everything: the other moving items (the direct pass met them
  // already), then (when they query) the resting ones.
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
    if (!it.queries) continue;
    for (std::uint32_t j = 0; j < restingItems_.size(); ++j) {
      const Item& other = restingItems_[j];
      if (!((layers >> other.layer) & 1u)) continue;
      if (!it.box.Overlaps(other.box)) continue;
      restingOut.push_back({i, j});
    }
  }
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
