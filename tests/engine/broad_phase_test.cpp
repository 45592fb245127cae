// The broad phase against the obvious answer: for scenes of every size (a handful of moving boxes,
// paired directly, and crowds, binned in the grid), with large boxes, resting boxes and layers that
// ignore each other, it reports exactly the overlapping pairs with a querying side, each once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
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

// Runs the broad phase and checks it against every pair found by testing each against each: moving
// with moving (either one querying) and querying moving with resting, where the layers collide and
// the boxes overlap. Returns how many pairs of each sort there were.
std::pair<std::size_t, std::size_t> ExpectBruteForcePairs(BroadPhase& bp, const std::vector<BroadPhase::Item>& moving,
                                                          const std::vector<BroadPhase::Item>& resting,
                                                          const std::uint32_t* masks) {
  std::vector<BroadPhase::Pair> out, restingOut;
  bp.FindPairs(moving, masks, out, restingOut);
  IndexPairs expected, expectedResting;
  const auto n = static_cast<std::uint32_t>(moving.size());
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
  return {expected.size(), expectedResting.size()};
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
      EXPECT_FALSE(bp.searchesRestingAlongZ()) << "an open field stays with the grid";
      const auto [pairs, restingPairs] = ExpectBruteForcePairs(bp, moving, resting, masks);
      found += restingPairs + (n > 1 ? pairs : 1);
    }
    EXPECT_GT(found, 0u) << "the scenes must hold overlaps for the comparison to mean anything";
  }
}

// A level's road: resting boxes strung along z in a narrow band, a few of them long, one with
// bounds that are not numbers, and moving boxes among them (the squad and its bullets, a handful
// paired directly or a crowd in the grid). Every pair is found once, as on the open field.
TEST(BroadPhaseTest, ALongNarrowRestingSetGivesTheSamePairs) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> x(-4.0f, 4.0f), y(0.0f, 2.0f), z(0.0f, 240.0f), small(0.05f, 1.0f),
      longer(9.0f, 20.0f);
  std::uniform_int_distribution<int> layer(0, 3), coin(0, 39);
  std::uint32_t masks[32];
  for (auto& m : masks) m = ~0u;
  masks[1] &= ~(1u << 1);
  masks[2] &= ~(1u << 3);
  masks[3] &= ~(1u << 2);
  auto box = [&](bool isLong) {
    const glm::vec3 c{x(rng), y(rng), z(rng)};
    glm::vec3 h{small(rng), small(rng), small(rng)};
    if (isLong) h.z = longer(rng);
    return Aabb{c - h, c + h};
  };
  std::size_t found = 0;
  for (int round = 0; round < 8; ++round) {
    std::vector<BroadPhase::Item> resting(120);
    for (std::size_t j = 0; j < resting.size(); ++j)
      resting[j] = {box(j % 40 == 5), static_cast<std::uint32_t>(layer(rng)), false};
    resting[7].box.min.z = std::numeric_limits<float>::quiet_NaN();
    for (const std::size_t n :
         {std::size_t{1}, std::size_t{6}, BroadPhase::kDirectPairs, BroadPhase::kDirectPairs + 1, std::size_t{60}}) {
      SCOPED_TRACE(n);
      std::vector<BroadPhase::Item> moving(n);
      for (auto& it : moving) it = {box(false), static_cast<std::uint32_t>(layer(rng)), coin(rng) < 30};
      // Touching ends count: a box that ends where a resting one starts, one that starts where
      // another ends.
      for (std::size_t t = 0; t < 2 && t < n; ++t) {
        BroadPhase::Item& r = resting[10 + t];
        r.layer = 0;
        Aabb b = r.box;
        if (t == 0) {
          b.max.z = r.box.min.z;
          b.min.z = r.box.min.z - 0.5f;
        } else {
          b.min.z = r.box.max.z;
          b.max.z = r.box.max.z + 0.5f;
        }
        moving[t] = {b, 0, true};
      }
      BroadPhase bp;
      bp.SetResting(resting);
      EXPECT_TRUE(bp.searchesRestingAlongZ()) << "a road is what the walk along z is for";
      found += ExpectBruteForcePairs(bp, moving, resting, masks).second;
    }
  }
  EXPECT_GT(found, 20u) << "the roads must hold overlaps for the comparison to mean anything";
}

}  // namespace
