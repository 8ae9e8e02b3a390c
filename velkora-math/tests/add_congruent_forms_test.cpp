/*
 * Compares the AVX2 and baseline forms of add_congruent on random input. Values draws a starting
 * target, a source and a transform; both forms then add into copies of that target, and the copies
 * are compared bit for bit, or with NaN payloads ignored when special values are drawn. A separate
 * test checks which form chosen() returns.
 */
#include "velkora_math/spatial/add_congruent_forms.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "tarven_utils/wide_vectors.hpp"

namespace {

using velkora_math::SymmetricMat3;
using velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia;
using velkora_math::spatial::transform::PluckerTransform;
namespace forms = velkora_math::spatial::spatial_inertia::add_congruent_forms;

/// Mixed signs and magnitudes, zeros of either sign, and (when `special` is set) a few
/// infinities and NaNs, so that any difference in the order of operations shows in the bits.
class Values {
public:
  explicit Values(bool special) : special_(special) {}

  float next() {
    const int kind = std::uniform_int_distribution<int>(0, 99)(rng_);
    // Of 100 equally likely kinds, 0–9 give zeros, even positive and odd negative. With special
    // set, 10 gives +infinity, 11 −infinity and 12 NaN; otherwise those kinds fall through to the
    // finite draw.
    if (kind < 10) return kind % 2 == 0 ? 0.0f : -0.0f;
    if (special_ && kind < 12) return kind % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    if (special_ && kind < 13) return std::numeric_limits<float>::quiet_NaN();
    // Magnitudes reach at most 2 · 2^6 = 128, small enough that the products of finite draws do
    // not overflow.
    return std::ldexp(std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng_),
                      std::uniform_int_distribution<int>(-6, 6)(rng_));
  }
  Eigen::Matrix3f matrix3() {
    Eigen::Matrix3f m;
    for (float& x : m.reshaped()) x = next();
    return m;
  }
  SymmetricMat3 symmetric() { return {next(), next(), next(), next(), next(), next()}; }
  ArticulatedBodyInertia inertia() { return {symmetric(), symmetric(), matrix3()}; }

private:
  bool special_;
  // The fixed seed makes every Values replay its sequence, so a failing trial number can be rerun.
  std::mt19937 rng_{23};
};

// memcmp tells −0 from +0, which a float comparison would treat as equal.
bool same_bits(const ArticulatedBodyInertia& a, const ArticulatedBodyInertia& b) {
  return std::memcmp(&a.angular_block, &b.angular_block, sizeof(SymmetricMat3)) == 0 &&
         std::memcmp(&a.linear_block, &b.linear_block, sizeof(SymmetricMat3)) == 0 &&
         std::memcmp(a.coupling_block.data(), b.coupling_block.data(), 9 * sizeof(float)) == 0;
}

bool same_nan_pattern(const ArticulatedBodyInertia& a, const ArticulatedBodyInertia& b) {
  const auto* x = reinterpret_cast<const float*>(&a);
  const auto* y = reinterpret_cast<const float*>(&b);
  static_assert(sizeof(ArticulatedBodyInertia) == 21 * sizeof(float));
  for (int k = 0; k < 21; ++k) {
    // A NaN on one side only still fails, because its bits differ from the other number's.
    const bool both_nan = std::isnan(x[k]) && std::isnan(y[k]);
    if (!both_nan && std::memcmp(x + k, y + k, sizeof(float)) != 0) return false;
  }
  return true;
}

TEST(AddCongruentForms, TheWideFormGivesTheBaselineBits) {
  if (!tarven_utils::has_wide_vectors()) GTEST_SKIP() << "no AVX2 on this processor (or TARVEN_SIMD=baseline)";
  // Finite entries (zeros of either sign among them): every bit equal. With infinities and
  // NaNs: every entry equal, a NaN only having to be a NaN (its payload is the processor's).
  for (const bool special : {false, true}) {
    Values values(special);
    for (int trial = 0; trial < 4000; ++trial) {
      const ArticulatedBodyInertia start = values.inertia(), source = values.inertia();
      // The rotation is arbitrary rather than orthonormal, so formulas equal only for proper
      // rotations would give different bits.
      const PluckerTransform x{values.matrix3(), {values.next(), values.next(), values.next()}};
      ArticulatedBodyInertia baseline = start, wide = start;
      forms::baseline(baseline, x, source);
      forms::wide(wide, x, source);
      if (special) {
        ASSERT_TRUE(same_nan_pattern(wide, baseline)) << "trial " << trial;
      } else {
        ASSERT_TRUE(same_bits(wide, baseline)) << "trial " << trial;
      }
    }
  }
}

TEST(AddCongruentForms, TheChosenFormIsTheWideOneExactlyWhereWideVectorsAreChosen) {
  EXPECT_EQ(forms::chosen(), tarven_utils::has_wide_vectors() ? &forms::wide : &forms::baseline);
}

}  // namespace
