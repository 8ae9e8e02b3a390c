#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "algebra_sparse/dense.hpp"
#include "algebra_sparse/ops.hpp"
#include "float_cases.hpp"

namespace mul_mat_vec_test {

using algebra_sparse_tests::random_value;
using algebra_sparse_tests::same_value;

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
