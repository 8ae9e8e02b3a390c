#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/ops.hpp"

namespace mul_mat_vec_test {

/// Magnitudes over 2^±20 of both signs, a tenth of them ±0; with ±∞ and NaN among them when `special`.
float random_value(std::mt19937& random, bool special) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const unsigned kind = random() % 40;
  if (kind < 2) return kind == 0 ? 0.0f : -0.0f;
  if (special && kind < 5) return kind == 2 ? inf : kind == 3 ? -inf : std::numeric_limits<float>::quiet_NaN();
  const float magnitude = std::ldexp(std::uniform_real_distribution<float>(1.0f, 2.0f)(random),
                                     std::uniform_int_distribution<int>(-20, 20)(random));
  return random() % 2 == 0 ? magnitude : -magnitude;
}

bool same_value(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(MulMatVec, SameBitsAsEigensMatrixTimesVector) {
  // Rows of every count modulo 8 across one to three walks of 32, one column to the 128 from
  // which Eigen sums by blocks of columns, a column stride past the rows, ±0 products (an
  // entry of +0 where every product is −0) and, in half the cases, ±∞ and NaN.
  std::mt19937 random(57);
  for (const Eigen::Index rows : {1, 2, 7, 8, 9, 15, 16, 17, 24, 25, 27, 31, 32, 33, 40, 71, 72})
    for (const Eigen::Index cols : {1, 2, 3, 27, 127, 128, 130})
      for (const bool special : {false, true}) {
        Eigen::MatrixXf storage(rows + 3, cols);
        for (Eigen::Index j = 0; j < cols; ++j)
          for (Eigen::Index i = 0; i < rows + 3; ++i) storage(i, j) = random_value(random, special);
        std::vector<float> x(static_cast<std::size_t>(cols));
        for (float& v : x) v = random_value(random, special);
        // Row 0: every product −0.
        for (Eigen::Index j = 0; j < cols; ++j) storage(0, j) = std::copysign(0.0f, -x[static_cast<std::size_t>(j)]);
        const algebra_sparse::DMatrixView<float> a(storage.data(), rows, cols, Eigen::OuterStride<>(rows + 3));
        Eigen::VectorXf expected(rows);
        expected.noalias() = a * Eigen::Map<const Eigen::VectorXf>(x.data(), cols);
        std::vector<float> y(static_cast<std::size_t>(rows), 7.0f);
        algebra_sparse::ops::mul_mat_vec(a, x, y);
        for (Eigen::Index i = 0; i < rows; ++i)
          ASSERT_TRUE(same_value(y[static_cast<std::size_t>(i)], expected(i)))
              << rows << " × " << cols << (special ? " with ±∞ and NaN" : "") << ", row " << i << ": "
              << y[static_cast<std::size_t>(i)] << " against Eigen's " << expected(i);
      }
}

}  // namespace mul_mat_vec_test
