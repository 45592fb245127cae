// The broad phase against the obvious answer: for scenes of every size (a handful of moving boxes,
// paired directly, and crowds, binned in the grid), with large boxes, resting boxes and layers that
// ignore each other, it reports exactly the overlapping pairs with a querying side, each once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/physics/broad_phase.h"

namespace {

using sr::Aabb;
using sr::BroadPhase;
using IndexPairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

std::vector<BroadPhase::Item> RandomBroadPhaseItems(std::mt19937& rng, std::size_t n, bool anyQuery) {
  std::uniform_real_distribution<float> at(-12.0f, 12.0f), small(0.05f, 1.5f), big(10.0f, 30.0f);
  std::uniform_int_distribution<int> layer(0, 3), coin(0, 9);
  std::vector<BroadPhase::Item> items(n);
  for (auto& it : items) {
    const glm::vec3 c{at(rng), at(rng) * 0.3f, at(rng)};
    const bool large = coin(rng) == 0;  // covers far more cells than a grid entry may
    const glm::vec3 h = large ? glm::vec3(big(rng), small(rng), big(rng)) : glm::vec3(small(rng), small(rng), small(rng));
    it.box = Aabb{c - h, c + h};
    it.layer = static_cast<std::uint32_t>(layer(rng));
    it.queries = anyQuery && coin(rng) < 5;
  }
  return items;
}

bool LayersCollide(const std::uint32_t* masks, std::uint32_t a, std::uint32_t b) { return (masks[a] >> b) & 1u; }

IndexPairs SortedPairs(const std::vector<BroadPhase::Pair>& in, bool unordered) {
  IndexPairs out;
  for (const auto& p : in) out.emplace_back(unordered ? std::min(p.a, p.b) : p.a, unordered ? std::max(p.a, p.b) : p.b);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(BroadPhaseTest, ReportsExactlyTheOverlappingPairsOnceAtEverySize) {
  std::mt19937 rng(11);
  std::uint32_t masks[32];
  for (auto& m : masks) m = ~0u;
  masks[1] &= ~(1u << 1);  // layer 1 ignores itself, as bullets do
  masks[2] &= ~(1u << 3);
  masks[3] &= ~(1u << 2);
  const std::size_t direct = BroadPhase::kDirectPairs;
  for (const std::size_t n : {std::size_t{1}, std::size_t{5}, direct, direct + 1, std::size_t{300}}) {
    SCOPED_TRACE(n);
    std::size_t found = 0;
    for (int round = 0; round < 4; ++round) {
      const auto moving = RandomBroadPhaseItems(rng, n, true);
      const auto resting = RandomBroadPhaseItems(rng, 150, false);
      BroadPhase bp;
      bp.SetResting(resting);
      std::vector<BroadPhase::Pair> out, restingOut;
      bp.FindPairs(moving, masks, out, restingOut);

      IndexPairs expected, expectedResting;
      for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = i + 1; j < n; ++j)
          if ((moving[i].queries || moving[j].queries) && LayersCollide(masks, moving[i].layer, moving[j].layer) &&
              moving[i].box.Overlaps(moving[j].box))
            expected.emplace_back(i, j);
        for (std::uint32_t j = 0; j < resting.size(); ++j)
          if (moving[i].queries && LayersCollide(masks, moving[i].layer, resting[j].layer) &&
              moving[i].box.Overlaps(resting[j].box))
            expectedResting.emplace_back(i, j);
      }
      EXPECT_EQ(SortedPairs(out, true), expected);
      EXPECT_EQ(SortedPairs(restingOut, false), expectedResting);
      found += expectedResting.size() + (n > 1 ? expected.size() : 1);
    }
    EXPECT_GT(found, 0u) << "the scenes must hold overlaps for the comparison to mean anything";
  }
}

}  // namespace
