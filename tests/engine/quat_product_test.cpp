// QuatProduct against glm's own product: the same bits for every pair, unit or not, with signed
// zeros, mixed magnitudes and the turns the game's spinners actually chain frame after frame.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/quat_product.h"

namespace {

std::array<std::uint32_t, 4> Bits(const glm::quat& q) {
  std::array<std::uint32_t, 4> b{};
  std::memcpy(b.data(), &q, sizeof q);
  return b;
}

TEST(QuatProductTest, EveryPairGivesGlmsBits) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> scale(-20, 20);
  std::vector<glm::quat> qs = {
      {1.0f, 0.0f, 0.0f, 0.0f},   {-0.0f, 0.0f, -0.0f, 0.0f}, {0.0f, -0.0f, 0.0f, -0.0f},
      {0.5f, -0.5f, 0.5f, -0.5f}, {1e-30f, 1e30f, -1e-30f, 3.0f},
  };
  for (int i = 0; i < 400; ++i) {
    glm::quat q(unit(rng), unit(rng), unit(rng), unit(rng));
    if (i % 2) q = glm::normalize(q);
    if (i % 5 == 0) q *= std::ldexp(1.0f, scale(rng));  // far from unit length
    qs.push_back(q);
  }
  int compared = 0;
  for (const glm::quat& a : qs)
    for (const glm::quat& b : qs) {
      ASSERT_EQ(Bits(sr::QuatProduct(a, b)), Bits(a * b)) << "a=" << a.w << "," << a.x << "," << a.y << "," << a.z
                                                          << " b=" << b.w << "," << b.x << "," << b.y << "," << b.z;
      ++compared;
    }
  EXPECT_EQ(compared, static_cast<int>(qs.size() * qs.size()));
}

TEST(QuatProductTest, ChainedTurnsStayOnGlmsPath) {
  // A spinner turns its rotation by the same small step every frame: errors, if any, would pile up.
  const glm::quat step(glm::radians(glm::vec3(0.4f, 1.0f, -0.25f)));
  glm::quat mine(1.0f, 0.0f, 0.0f, 0.0f), theirs = mine;
  for (int frame = 0; frame < 5000; ++frame) {
    mine = sr::QuatProduct(mine, step);
    theirs = theirs * step;
    ASSERT_EQ(Bits(mine), Bits(theirs)) << "frame " << frame;
  }
}

}  // namespace
