#include "../src/scaled_columns.hpp"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "float_cases.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace scaled_columns_test {

using algebra_sparse_tests::random_value;
using algebra_sparse_tests::same_value;

/// Columns of `rows` values one after the other, every term weighed by its own entry of `weights`.
struct Terms {
  const float* weights;
  const float* columns;
  std::uint64_t rows;
  std::uint64_t count;
  std::uint64_t taken = 1;

  bool next(float& w, const float*& x) {
    if (taken == count) return false;
    w = weights[taken];
    x = columns + taken * rows;
    ++taken;
    return true;
  }
};

TEST(ScaledColumns, WideFormGivesTheBitsOfThePacketsOfFour) {
  if (!tarven_utils::has_wide_vectors()) GTEST_SKIP() << "no 256-bit vectors on this processor";
  // Every length modulo 8 across one, two and three walks of 32 rows; one term (a product
  // alone) to many; with and without ±0, ±∞ and NaN among the values.
  std::mt19937 random(31);
  for (std::uint64_t rows = 8; rows <= 72; ++rows) {
    for (const std::uint64_t count : {1, 2, 5, 13}) {
      for (const bool special : {false, true}) {
        std::vector<float> weights(count), columns(count * rows);
        for (float& w : weights) w = random_value(random, special);
        for (float& x : columns) x = random_value(random, special);
        std::vector<float> expected(rows, 7.0f), wide(rows, 7.0f);
        algebra_sparse::detail::combine_columns(
            rows, weights[0], columns.data(),
            [&](auto&& add) {
              for (std::uint64_t t = 1; t < count; ++t) add(weights[t], columns.data() + t * rows);
            },
            expected.data());
        algebra_sparse::detail::wide_combine_columns(rows, weights[0], columns.data(),
                                                     Terms{weights.data(), columns.data(), rows, count}, wide.data());
        for (std::uint64_t i = 0; i < rows; ++i)
          ASSERT_TRUE(same_value(wide[i], expected[i]))
              << rows << " rows, " << count << " terms, row " << i << ": " << wide[i] << " against " << expected[i];
      }
    }
  }
}

}  // namespace scaled_columns_test
