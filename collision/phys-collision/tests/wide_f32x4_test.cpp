/*
 * Checks the four-lane float, mask, vector and quaternion types against scalar code, one lane at a
 * time. Tests load different operands into the lanes, run one packet operation, then read each
 * lane back and compare it with the scalar result. Most arithmetic goes through a bitwise
 * comparison, so a different rounding, zero sign or NaN payload fails; masks, selection and cross
 * products are compared by value.
 */
#include "phys_collision/wide/f32x4.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "phys_collision/wide/vec3x4.hpp"
#include "tarven_utils/float_ops.hpp"

namespace phys_collision::wide {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

/// Same value, bit for bit (so NaN equals NaN and −0 differs from +0).
void expect_same(float actual, float expected, const char* what) {
  // Two NaNs match only if sign and payload agree: 0x7fc00000 against 0xffc00000 fails, though
  // both are NaN.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected))
      << what << ": " << actual << " vs " << expected;
}

TEST(F32x4, MinMaxIgnoreNanPerLaneLikeTheScalarHelpers) {
  // Operand pairs covering NaN on either side, on both, signed zeros and infinities.
  const float pairs[][2] = {{NaN, 1.0f},  {1.0f, NaN},   {NaN, NaN},  {-0.0f, 0.0f}, {0.0f, -0.0f},
                            {-INF, 2.0f}, {INF, -INF},   {3.0f, 3.0f}, {-1.5f, 2.5f}, {7.0f, -7.0f},
                            {NaN, -INF},  {INF, NaN}};
  // The 12 pairs fill three packets. With a count that is not a multiple of four, the inner bound
  // stops reads past the table.
  for (std::size_t i = 0; i < std::size(pairs); i += 4) {
    F32x4 a, b;
    for (std::size_t lane = 0; lane < 4 && i + lane < std::size(pairs); ++lane) {
      a.set(lane, pairs[i + lane][0]);
      b.set(lane, pairs[i + lane][1]);
    }
    const F32x4 lo = min(a, b);
    const F32x4 hi = max(a, b);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      // Expected values come from the lanes of a and b, not from the table, so a lane the table
      // did not fill is still compared consistently.
      expect_same(lo[lane], tarven_utils::fmin(a[lane], b[lane]), "min");
      expect_same(hi[lane], tarven_utils::fmax(a[lane], b[lane]), "max");
    }
  }
  // Explicitly: a NaN operand is ignored, two NaNs give NaN.
  const F32x4 m = max(F32x4(NaN, 1.0f, NaN, 2.0f), F32x4(5.0f, NaN, NaN, 3.0f));
  EXPECT_EQ(m[0], 5.0f);
  EXPECT_EQ(m[1], 1.0f);
  EXPECT_TRUE(std::isnan(m[2]));
  EXPECT_EQ(m[3], 3.0f);
}

TEST(F32x4, ArithmeticEqualsScalarEvaluationPerLane) {
  // 16777217 is 2^24 + 1, which a float cannot hold, so lane 3 starts as 16777216. In lane 2 the
  // product is about 3e-40, a subnormal, so packet and scalar code must treat subnormals alike.
  const F32x4 a(1.1f, -3.7f, 1e-30f, 16777217.0f);
  const F32x4 b(0.3f, 2.9f, 3e-10f, -0.1f);
  const F32x4 sum = a + b, diff = a - b, prod = a * b, quot = a / b, root = sqrt(abs(a)), fma_like = a * b + a;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    const float x = a[lane], y = b[lane];
    expect_same(sum[lane], x + y, "+");
    expect_same(diff[lane], x - y, "-");
    expect_same(prod[lane], x * y, "*");
    expect_same(quot[lane], x / y, "/");
    expect_same(root[lane], std::sqrt(std::fabs(x)), "sqrt");
    // The product is rounded before the sum. A fused multiply-add rounds once and can differ in
    // the last bit, so the packet expression has to round twice as well.
    const float p = x * y;
    expect_same(fma_like[lane], p + x, "a*b+a");
    expect_same((-a)[lane], -x, "neg");
    expect_same((a * 2.0f)[lane], x * 2.0f, "*scalar");
  }
}

TEST(F32x4, SquareRootAndAbsoluteValueHaveTheScalarBitsOfEveryKindOfOperand) {
  // Both run a packet at a time: a root of a negative operand is the processor's default
  // NaN as std::sqrt gives it, and |NaN| clears its sign bit as std::fabs does.
  const float operands[] = {2.0f,  0.25f, 3e38f, -0.0f, 0.0f,  1e-40f, -1e-40f, INF,
                            -INF, -1.0f, -3e38f, NaN,  -NaN, std::bit_cast<float>(0x7f800001u),
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()};
  // The loop reads operands[i + 3] with no bounds check, so the count must stay a multiple of
  // four; a 17th entry alone stops the build.
  static_assert(std::size(operands) % 4 == 0);
  for (std::size_t i = 0; i < std::size(operands); i += 4) {
    const F32x4 a(operands[i], operands[i + 1], operands[i + 2], operands[i + 3]);
    const F32x4 root = sqrt(a);
    const F32x4 magnitude = abs(a);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      expect_same(root[lane], std::sqrt(a[lane]), "sqrt");
      expect_same(magnitude[lane], std::fabs(a[lane]), "abs");
    }
  }
}

TEST(F32x4, ComparisonsMasksAndSelect) {
  // Against b, the lanes are less, unordered, equal and greater, in that order.
  const F32x4 a(1.0f, NaN, 3.0f, -1.0f);
  const F32x4 b(2.0f, 0.0f, 3.0f, -2.0f);
  const M32x4 less = a < b;
  EXPECT_TRUE(less.lane(0));
  EXPECT_FALSE(less.lane(1));  // NaN compares false
  EXPECT_FALSE(less.lane(2));
  EXPECT_FALSE(less.lane(3));
  // A true lane has all 32 bits set, not just the lowest.
  EXPECT_EQ(less.bits(0), 0xFFFFFFFFu);
  EXPECT_EQ(less.bits(1), 0u);
  // Unlike the other comparisons here, != is true when an operand is NaN.
  EXPECT_TRUE((a != b).lane(1));
  EXPECT_TRUE((a == b).lane(2));
  EXPECT_TRUE((a >= b).lane(3));
  EXPECT_TRUE(is_nan(a).lane(1));
  EXPECT_FALSE(is_nan(a).lane(0));

  // A true lane takes the second argument, a false one the third, so the NaN in lane 1 of a does
  // not reach the result.
  const F32x4 picked = select(M32x4::from_lanes(true, false, true, false), a, b);
  EXPECT_EQ(picked[0], 1.0f);
  EXPECT_EQ(picked[1], 0.0f);
  EXPECT_EQ(picked[2], 3.0f);
  EXPECT_EQ(picked[3], -2.0f);

  // A single true lane tells any() from all().
  const M32x4 some = M32x4::from_lanes(false, true, false, false);
  EXPECT_TRUE(some.any());
  EXPECT_FALSE(some.all());
  EXPECT_TRUE(M32x4::all_true().all());
  EXPECT_FALSE(M32x4().any());
  EXPECT_TRUE((~some).lane(0));
  EXPECT_FALSE((some & ~some).any());
  EXPECT_TRUE((some | ~some).all());
}

TEST(Vec3x4, DotCrossAndLanes) {
  Vec3x4 a, b;
  // Lane 0 gives dot 4 + 10 + 18 = 32 and cross (-3, 6, -3); lane 2 has a zero vector.
  const Eigen::Vector3f av[4] = {{1, 2, 3}, {-1, 0.5f, 2}, {0, 0, 0}, {1e3f, -2e-3f, 7}};
  const Eigen::Vector3f bv[4] = {{4, 5, 6}, {3, -2, 0.25f}, {1, 1, 1}, {0.1f, 0.2f, 0.3f}};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    a.set_lane(lane, av[lane]);
    b.set_lane(lane, bv[lane]);
  }
  const F32x4 d = dot(a, b);
  const Vec3x4 c = cross(a, b);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    const Eigen::Vector3f& x = av[lane];
    const Eigen::Vector3f& y = bv[lane];
    // Float addition is not associative, so a bitwise match needs the packet dot to add in an
    // order that rounds like (x + y) + z.
    expect_same(d[lane], x.x() * y.x() + x.y() * y.y() + x.z() * y.z(), "dot");
    EXPECT_EQ(c.lane(lane), Eigen::Vector3f(x.y() * y.z() - x.z() * y.y(), x.z() * y.x() - x.x() * y.z(),
                                            x.x() * y.y() - x.y() * y.x()));
    EXPECT_EQ((a - b).lane(lane), Eigen::Vector3f(x - y));
  }
  const QuatX4 q;
  // Eigen stores quaternion coefficients as x, y, z, w, so the trailing 1 is w: a default packet
  // holds the identity rotation in each lane.
  for (std::size_t lane = 0; lane < 4; ++lane) EXPECT_TRUE(q.lane(lane).coeffs() == Eigen::Vector4f(0, 0, 0, 1));
}

}  // namespace
}  // namespace phys_collision::wide
