// BitwiseEqual: true when two plain values (glm vectors, quaternions) hold the same bits. A value
// remembered from inputs that are bitwise equal is exactly what recomputing it would give, which
// == cannot promise (0 == -0, NaN != NaN). Compares word by word inline, with no library call.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace sr {

template <class T>
bool BitwiseEqual(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(std::uint32_t) == 0, "compared word by word");
  using Words = std::array<std::uint32_t, sizeof(T) / sizeof(std::uint32_t)>;
  return std::bit_cast<Words>(a) == std::bit_cast<Words>(b);
}

}  // namespace sr
