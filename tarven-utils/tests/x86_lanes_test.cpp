#include "tarven_utils/x86_lanes.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace x86_lanes_test {
namespace {

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

/// The same bits, or both NaN.
bool same(float x, float y) { return std::isnan(x) ? std::isnan(y) : bits(x) == bits(y); }

/// Lane 0 of an operation on (a, a, a, a) and (b, b, b, b).
template <class Op>
float lane_of(Op op, float a, float b) {
  return _mm_cvtss_f32(op(_mm_set1_ps(a), _mm_set1_ps(b)));
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// x86's min and max are a < b ? a : b and a > b ? a : b: the second operand where either is
// NaN or both are zeros. NEON's own fmin and fmax answer differently there.
TEST(X86Lanes, MinAndMaxGiveTheSecondOperandOnNaNAndOnTwoZeros) {
  struct Case {
    float a, b, min, max;
  };
  for (const Case& c : {Case{1.0f, 2.0f, 1.0f, 2.0f}, Case{2.0f, 1.0f, 1.0f, 2.0f}, Case{kNaN, 1.0f, 1.0f, 1.0f},
                        Case{1.0f, kNaN, kNaN, kNaN}, Case{0.0f, -0.0f, -0.0f, -0.0f},
                        Case{-0.0f, 0.0f, 0.0f, 0.0f}}) {
    const float min = lane_of([](__m128 x, __m128 y) { return _mm_min_ps(x, y); }, c.a, c.b);
    const float max = lane_of([](__m128 x, __m128 y) { return _mm_max_ps(x, y); }, c.a, c.b);
    EXPECT_TRUE(same(min, c.min)) << c.a << " " << c.b << ": min " << min;
    EXPECT_TRUE(same(max, c.max)) << c.a << " " << c.b << ": max " << max;
  }
}

// The lanes' arithmetic is the correctly rounded IEEE operation of a float, also on subnormal
// operands and results (no flush to zero), as a scalar float gives it.
TEST(X86Lanes, ArithmeticIsTheScalarIeeeOperation) {
  const float values[] = {1.0f, 3.0f, -0.1f, 1e-3f, 7.5e7f, 1.4e-45f, 1.1754942e-38f, 3.4e38f, -2.5e-40f};
  for (const float a : values) {
    for (const float b : values) {
      EXPECT_EQ(bits(lane_of([](__m128 x, __m128 y) { return _mm_add_ps(x, y); }, a, b)), bits(a + b));
      EXPECT_EQ(bits(lane_of([](__m128 x, __m128 y) { return _mm_sub_ps(x, y); }, a, b)), bits(a - b));
      EXPECT_EQ(bits(lane_of([](__m128 x, __m128 y) { return _mm_mul_ps(x, y); }, a, b)), bits(a * b));
      EXPECT_EQ(bits(lane_of([](__m128 x, __m128 y) { return _mm_div_ps(x, y); }, a, b)), bits(a / b));
    }
    EXPECT_TRUE(same(_mm_cvtss_f32(_mm_sqrt_ps(_mm_set1_ps(a))), std::sqrt(a))) << a;
  }
}

TEST(X86Lanes, MultiplyThenAddIsNotFused) {
  // 1 + 2⁻¹² squared is 1 + 2⁻¹¹ + 2⁻²⁴: rounded apart, the last term is lost before the
  // sum with −1; fused, it stays.
  const float a = 1.0f + 0x1p-12f;
  const __m128 x = _mm_set1_ps(a);
  const float rounded_apart = _mm_cvtss_f32(_mm_add_ps(_mm_mul_ps(x, x), _mm_set1_ps(-1.0f)));
  EXPECT_EQ(rounded_apart, 0x1p-11f);
}

}  // namespace
}  // namespace x86_lanes_test
