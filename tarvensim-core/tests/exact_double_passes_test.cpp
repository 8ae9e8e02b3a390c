// The exact passes over runs of doubles against the same operations entry by entry, bit for
// bit, on sizes around the packets' widths (the test binary runs again on the baseline
// kernels, so each width is checked).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_core/pipeline/inertia_force/exact_double_passes.hpp"

namespace {

using tarvensim_core::pipeline::inertia_force::divide_run;
using tarvensim_core::pipeline::inertia_force::largest_finite_magnitude;
using tarvensim_core::pipeline::inertia_force::transpose_square;

/// Entries of both signs over many binades, subnormals among them.
std::vector<double> spread(std::uint64_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  // Normal doubles end at 2^−1022, so the lowest exponents yield subnormals; the highest keep
  // entries within 2^60, hence finite.
  std::uniform_int_distribution<int> exponent(-1070, 60);
  std::vector<double> x(n);
  // Both draws are arguments of one call, whose evaluation order C++ leaves open, so values may
  // differ between compilers; the tests derive their expectations from the drawn values.
  for (double& e : x) e = std::ldexp(mantissa(random), exponent(random));
  return x;
}

// Unlike ==, this tells −0 from +0 and accepts a NaN that matches bit for bit.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

constexpr std::uint64_t kSizes[] = {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 57};

TEST(ExactDoublePasses, QuotientsHaveTheBitsOfEachEntrysDivision) {
  for (const std::uint64_t n : kSizes) {
    // Multiplying by a rounded reciprocal of 3 or −0.7 would change some last bits. Dividing by
    // 1e-300 overflows to infinity for entries above about 1.8e8, and zero gives infinities, or
    // NaN for a zero entry.
    for (const double divisor : {3.0, -0.7, 1e-300, 0.0}) {
      const std::vector<double> x = spread(n, 5 + static_cast<unsigned>(n));
      std::vector<double> out(n), in_place = x;
      divide_run(x.data(), n, divisor, out.data());
      // Source and destination are the same run, so each entry must be read before it is
      // overwritten.
      divide_run(in_place.data(), n, divisor, in_place.data());
      for (std::uint64_t i = 0; i < n; ++i) {
        EXPECT_TRUE(same_bits(out[i], x[i] / divisor)) << n << " entries, entry " << i << " by " << divisor;
        EXPECT_TRUE(same_bits(in_place[i], out[i])) << n << " entries in place, entry " << i;
      }
    }
  }
}

TEST(ExactDoublePasses, TheLargestMagnitudeIsTheMaximumOfAllOrNoneWhereOneIsNotFinite) {
  for (const std::uint64_t n : kSizes) {
    const std::vector<double> x = spread(n, 11 + static_cast<unsigned>(n));
    // An empty run keeps this zero, so size 0 must return 0.0 and not an empty optional.
    double largest = 0.0;
    for (const double e : x) largest = std::max(largest, std::abs(e));
    const std::optional<double> found = largest_finite_magnitude(x.data(), n);
    ASSERT_TRUE(found.has_value()) << n << " entries";
    EXPECT_TRUE(same_bits(*found, largest)) << n << " entries";
    // Steps of three move the bad entry through different packet lanes: positions 0, 3, 6, 9 are
    // lanes 0, 3, 2, 1 of four.
    for (std::uint64_t at = 0; at < n; at += 3) {
      for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
        // A fresh copy each time leaves one bad entry, so no earlier one can hide a miss.
        std::vector<double> y = x;
        y[at] = bad;
        EXPECT_FALSE(largest_finite_magnitude(y.data(), n).has_value()) << n << " entries, " << bad << " at " << at;
      }
    }
  }
}

TEST(ExactDoublePasses, TheTransposeMovesEveryEntryAcross) {
  for (const std::uint64_t n : kSizes) {
    const std::vector<double> a = spread(n * n, 17 + static_cast<unsigned>(n));
    std::vector<double> t(n * n);
    transpose_square(a.data(), n, t.data());
    for (std::uint64_t c = 0; c < n; ++c) {
      for (std::uint64_t r = 0; r < n; ++r) {
        // For n = 3, row 0 and column 2, t[6] must equal a[2].
        EXPECT_TRUE(same_bits(t[c * n + r], a[r * n + c])) << n << " by " << n << ", entry (" << r << ", " << c << ")";
      }
    }
  }
}

}  // namespace
