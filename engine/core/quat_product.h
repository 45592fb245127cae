// QuatProduct: a * b, bit for bit what glm's quaternion product gives, in a third of the instructions
// where SSE is there (spinners and spin tweens turn by one product a frame each).
// Guarantees: every component is the same four products summed in the same order as glm's scalar
// code (a subtraction is the addition of the negated term, which IEEE rounds identically), so the
// result never differs from `a * b` in a single bit; without SSE it is `a * b`.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstring>
#endif

namespace sr {

inline glm::quat QuatProduct(const glm::quat& a, const glm::quat& b) {
#if defined(__SSE2__) && !defined(GLM_FORCE_QUAT_DATA_WXYZ)
  static_assert(sizeof(glm::quat) == 4 * sizeof(float), "x, y, z, w packed");
  // Lanes hold x, y, z, w as glm stores them. glm's product, per component:
  //   x = aw*bx + ax*bw + ay*bz - az*by      y = aw*by + ay*bw + az*bx - ax*bz
  //   z = aw*bz + az*bw + ax*by - ay*bx      w = aw*bw - ax*bx - ay*by - az*bz
  __m128 p, q;
  std::memcpy(&p, &a, sizeof p);
  std::memcpy(&q, &b, sizeof q);
  const __m128 wSign = _mm_set_ps(-0.0f, 0.0f, 0.0f, 0.0f);  // negates the w lane
  const __m128 t1 = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)), q);
  const __m128 t2 = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 2, 1, 0)), _mm_shuffle_ps(q, q, _MM_SHUFFLE(0, 3, 3, 3)));
  const __m128 t3 = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 0, 2, 1)), _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 0, 2)));
  const __m128 t4 = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 1, 0, 2)), _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 0, 2, 1)));
  const __m128 r = _mm_sub_ps(_mm_add_ps(_mm_add_ps(t1, _mm_xor_ps(t2, wSign)), _mm_xor_ps(t3, wSign)), t4);
  glm::quat out;
  std::memcpy(&out, &r, sizeof out);
  return out;
#else
  return a * b;
#endif
}

}  // namespace sr
