// A uniform grid rebuilt every pass, keyed by (cell, layer) in a hashed table filled by a counting
// sort (linear, no per-pass allocation). Only querying items look up their cells, and only for the
// layers they collide with. A pair that shares several cells is reported from one of them only:
// the cell at the componentwise maximum of the two boxes' first cells, which both always cover.
#include "engine/physics/broad_phase.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sr {

namespace {
int CellOf(float v, float inv) {
  const float c = std::floor(v * inv);
  return static_cast<int>(std::clamp(c, -1.0e9f, 1.0e9f));
}
}  // namespace

std::uint32_t BroadPhase::Slot(const glm::ivec3& c, std::uint32_t layer) const {
  std::uint64_t h = static_cast<std::uint32_t>(c.x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint32_t>(c.y) * 0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<std::uint32_t>(c.z) * 0x165667B19E3779F9ull;
  h ^= layer * 0x27D4EB2F165667C5ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h) & mask_;
}

void BroadPhase::FindPairs(const std::vector<Item>& items, const std::uint32_t* layerMasks, std::vector<Pair>& out) {
  out.clear();
  const std::size_t n = items.size();
  cellMin_.resize(n);
  cellMax_.resize(n);
  large_.clear();
  const float inv = 1.0f / std::max(cellSize, 1e-3f);

  // Cells of every item; large ones go to their own list.
  std::size_t entryCount = 0;
  std::uint32_t usedLayers = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Aabb& b = items[i].box;
    const glm::ivec3 lo{CellOf(b.min.x, inv), CellOf(b.min.y, inv), CellOf(b.min.z, inv)};
    const glm::ivec3 hi{CellOf(b.max.x, inv), CellOf(b.max.y, inv), CellOf(b.max.z, inv)};
    cellMin_[i] = lo;
    cellMax_[i] = hi;
    const std::int64_t cells = std::int64_t(hi.x - lo.x + 1) * (hi.y - lo.y + 1) * (hi.z - lo.z + 1);
    if (cells > kMaxCells) {
      large_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    entryCount += static_cast<std::size_t>(cells);
    usedLayers |= 1u << items[i].layer;
  }

  // Counting sort of the entries into hashed buckets.
  std::size_t tableSize = 64;
  while (tableSize < 2 * entryCount) tableSize *= 2;
  mask_ = static_cast<std::uint32_t>(tableSize - 1);
  bucketStart_.assign(tableSize + 1, 0);
  raw_.resize(entryCount);
  rawSlot_.resize(entryCount);
  sorted_.resize(entryCount);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::ivec3 lo = cellMin_[i];
    const glm::ivec3 hi = cellMax_[i];
    const std::int64_t cells = std::int64_t(hi.x - lo.x + 1) * (hi.y - lo.y + 1) * (hi.z - lo.z + 1);
    if (cells > kMaxCells) continue;
    for (int x = lo.x; x <= hi.x; ++x)
      for (int y = lo.y; y <= hi.y; ++y)
        for (int z = lo.z; z <= hi.z; ++z) {
          const glm::ivec3 c{x, y, z};
          raw_[k] = {c, items[i].layer, static_cast<std::uint32_t>(i)};
          const std::uint32_t s = Slot(c, items[i].layer);
          rawSlot_[k] = s;
          ++bucketStart_[s + 1];
          ++k;
        }
  }
  for (std::size_t s = 0; s < tableSize; ++s) bucketStart_[s + 1] += bucketStart_[s];
  // Scatter with a moving cursor per bucket, kept in the first tableSize slots of a second pass.
  for (std::size_t e = 0; e < entryCount; ++e) sorted_[bucketStart_[rawSlot_[e]]++] = raw_[e];
  // The cursors now point one past each bucket: shift back to get the starts.
  for (std::size_t s = tableSize; s > 0; --s) bucketStart_[s] = bucketStart_[s - 1];
  bucketStart_[0] = 0;

  // Grid queries by the querying items.
  for (std::size_t i = 0; i < n; ++i) {
    const Item& it = items[i];
    if (!it.queries) continue;
    const glm::ivec3 lo = cellMin_[i];
    const glm::ivec3 hi = cellMax_[i];
    const std::int64_t cells = std::int64_t(hi.x - lo.x + 1) * (hi.y - lo.y + 1) * (hi.z - lo.z + 1);
    if (cells > kMaxCells) continue;
    const std::uint32_t layers = layerMasks[it.layer] & usedLayers;
    if (!layers) continue;
    for (int x = lo.x; x <= hi.x; ++x)
      for (int y = lo.y; y <= hi.y; ++y)
        for (int z = lo.z; z <= hi.z; ++z) {
          const glm::ivec3 c{x, y, z};
          for (std::uint32_t rest = layers; rest; rest &= rest - 1) {
            const auto layer = static_cast<std::uint32_t>(std::countr_zero(rest));
            const std::uint32_t s = Slot(c, layer);
            for (std::uint32_t e = bucketStart_[s], end = bucketStart_[s + 1]; e < end; ++e) {
              const Entry& en = sorted_[e];
              if (en.layer != layer || en.cell != c) continue;
              const std::uint32_t j = en.item;
              if (j == i) continue;
              if (items[j].queries && j < i) continue;  // that one reports the pair
              if (glm::max(lo, cellMin_[j]) != c) continue;
              if (!it.box.Overlaps(items[j].box)) continue;
              out.push_back({static_cast<std::uint32_t>(i), j});
            }
          }
        }
  }

  // Large items against everything.
  for (std::size_t li = 0; li < large_.size(); ++li) {
    const std::uint32_t i = large_[li];
    const Item& it = items[i];
    const std::uint32_t layers = layerMasks[it.layer];
    for (std::uint32_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const Item& other = items[j];
      if (!it.queries && !other.queries) continue;
      if (!((layers >> other.layer) & 1u)) continue;
      const glm::ivec3 lo = cellMin_[j];
      const glm::ivec3 hi = cellMax_[j];
      const bool otherLarge = std::int64_t(hi.x - lo.x + 1) * (hi.y - lo.y + 1) * (hi.z - lo.z + 1) > kMaxCells;
      if (otherLarge && j < i) continue;  // large pairs once
      if (!it.box.Overlaps(other.box)) continue;
      out.push_back({i, j});
    }
  }
}

}  // namespace sr
