// Random: the run's one source of randomness, seeded once per run.
// Guarantees: the same seed gives the same sequence on every machine (no std distributions);
// Range(int a, int b) is in [a, b), Range(float a, float b) is in [a, b].
#pragma once

#include <cstdint>

namespace sr {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  std::uint64_t NextU64();
  int Range(int minInclusive, int maxExclusive);        // returns a when b <= a
  float Range(float minInclusive, float maxInclusive);  // both ends reachable
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::uint64_t seed_ = 1;
  std::uint64_t s_[4] = {};
};

}  // namespace sr
