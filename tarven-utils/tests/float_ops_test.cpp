/*
 * Checks the floating-point helpers at the values where plain comparisons and casts go wrong: NaN,
 * infinities, reversed bounds and numbers outside the target type. NaN gets a different answer
 * from each helper: fmax and fmin pass over it, checked_clamp returns it when it is the value but
 * throws a Fault when it is a bound, and saturating_cast turns it into 0.
 */
#include "tarven_utils/float_ops.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"

namespace {

using namespace tarven_utils;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(FloatOps, MaxAndMinIgnoreNaN) {
  EXPECT_EQ(fmax(1.0f, kNaN), 1.0f);
  // NaN is tried on either side, because a bare comparison with NaN is false and would let the
  // argument order decide the result.
  EXPECT_EQ(fmax(kNaN, -3.0f), -3.0f);
  EXPECT_EQ(fmin(kNaN, 2.0f), 2.0f);
  EXPECT_EQ(fmin(2.0f, 5.0f), 2.0f);
  EXPECT_EQ(fmax(2.0f, 5.0f), 5.0f);
  EXPECT_TRUE(std::isnan(fmax(kNaN, kNaN)));
}

TEST(FloatOps, CheckedClampClampsAndFaultsOnBadBounds) {
  EXPECT_EQ(checked_clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(checked_clamp(-5.0f, 0.0f, 1.0f), 0.0f);
  // Equal bounds are a valid range of one value; the fault needs min greater than max, or a NaN.
  EXPECT_EQ(checked_clamp(0.5f, 0.5f, 0.5f), 0.5f);
  EXPECT_TRUE(std::isnan(checked_clamp(kNaN, 0.0f, 1.0f)));

  struct Bad { float lo, hi; const char* message; };
  for (const Bad& b : {Bad{1.0f, 0.0f, "min > max, or either was NaN. min = 1.0, max = 0.0"},
                       Bad{kNaN, 1.0f, "min > max, or either was NaN. min = NaN, max = 1.0"},
                       Bad{0.0f, kNaN, "min > max, or either was NaN. min = 0.0, max = NaN"}}) {
    try {
      checked_clamp(0.5f, b.lo, b.hi);
      // Reached only if the clamp returned, since a fault jumps straight to the handler.
      ADD_FAILURE() << "no fault for " << b.message;
    } catch (const Fault& f) {
      EXPECT_EQ(f.message(), b.message);
    }
  }
}

TEST(FloatOps, SaturatingCast) {
  EXPECT_EQ(saturating_cast<std::uint64_t>(kNaN), 0u);
  EXPECT_EQ(saturating_cast<std::uint64_t>(-3.7f), 0u);
  EXPECT_EQ(saturating_cast<std::uint64_t>(3.7f), 3u);
  EXPECT_EQ(saturating_cast<std::uint64_t>(kInf), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saturating_cast<std::int32_t>(-kInf), std::numeric_limits<std::int32_t>::min());
  // 3e9 lies above the int32 maximum of 2147483647, so the result stops there.
  EXPECT_EQ(saturating_cast<std::int32_t>(3e9f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturating_cast<std::int32_t>(-2.9), -2);
  // The fraction is dropped toward zero first, so 255.9 fits as 255, while 256 is out of range and
  // is held at the same 255.
  EXPECT_EQ(saturating_cast<std::uint8_t>(255.9), 255);
  EXPECT_EQ(saturating_cast<std::uint8_t>(256.0f), 255);
}

}  // namespace
