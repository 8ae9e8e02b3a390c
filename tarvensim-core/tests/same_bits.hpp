#pragma once

// Bit-for-bit comparison of single-precision matrices, for the kernels that must give the
// bits of the plain sums they stand in for.

#include <bit>
#include <cstdint>

#include <Eigen/Core>
#include <gtest/gtest.h>

/// Whether a and b hold the same bits, naming the first entry that differs.
inline testing::AssertionResult same_bits(const Eigen::MatrixXf& a, const Eigen::MatrixXf& b) {
  for (Eigen::Index j = 0; j < a.cols(); ++j)
    for (Eigen::Index i = 0; i < a.rows(); ++i)
      if (std::bit_cast<std::uint32_t>(a(i, j)) != std::bit_cast<std::uint32_t>(b(i, j)))
        return testing::AssertionFailure() << "entry (" << i << ", " << j << "): " << a(i, j) << " against " << b(i, j);
  return testing::AssertionSuccess();
}
