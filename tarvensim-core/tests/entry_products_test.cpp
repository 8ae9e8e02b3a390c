#include "tarvensim_core/algorithm/impulse_method/solver/dense/entry_products.hpp"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "same_bits.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dense/kernel_order_product.hpp"

namespace entry_products_test {

using tarvensim_core::algorithm::impulse_method::solver::dense::entries_inverse_times_transpose;
using tarvensim_core::algorithm::impulse_method::solver::dense::entries_times;
using tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order_block_times_transpose;
using tarvensim_core::algorithm::impulse_method::solver::dense::KernelOrderRows;

/// A value of random sign and magnitude 2^[−12, 12], so that the order of a sum shows in its
/// rounding; some ±0.
float random_value(std::mt19937& random) {
  const int kind = static_cast<int>(random() % 32);
  if (kind == 0) return 0.0f;
  if (kind == 1) return -0.0f;
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  const float magnitude = std::ldexp(mantissa(random), static_cast<int>(random() % 25) - 12);
  return random() % 2 == 0 ? magnitude : -magnitude;
}

/// Rows over n columns, each column stored with probability 0.6 in ascending order, some rows empty.
struct Rows {
  std::vector<std::uint64_t> offsets{0};
  std::vector<std::uint64_t> columns;
  std::vector<float> values;
  std::uint64_t n = 0;

  Rows(std::mt19937& random, std::uint64_t count, std::uint64_t n) : n(n) {
    for (std::uint64_t r = 0; r < count; ++r) {
      const bool empty = random() % 8 == 0;
      for (std::uint64_t k = 0; k < n; ++k) {
        if (empty || random() % 5 >= 3) continue;
        columns.push_back(k);
        values.push_back(random_value(random));
      }
      offsets.push_back(columns.size());
    }
  }

  algebra_sparse::csm::CsrMatrixView<float> view() const { return {offsets, columns, values, n}; }
};

/// A block-diagonal matrix of blocks of the given sizes.
struct Blocks {
  std::vector<float> values;
  std::vector<std::uint64_t> row_offsets{0};
  std::vector<std::uint64_t> element_offsets{0};
  std::vector<std::uint64_t> row_to_block;

  Blocks(std::mt19937& random, const std::vector<std::uint64_t>& sizes) {
    for (const std::uint64_t d : sizes) {
      for (std::uint64_t e = 0; e < d * d; ++e) values.push_back(random_value(random));
      for (std::uint64_t r = 0; r < d; ++r) row_to_block.push_back(row_offsets.size() - 1);
      row_offsets.push_back(row_offsets.back() + d);
      element_offsets.push_back(values.size());
    }
  }

  algebra_sparse::diagonal::DiagonalBlockMatrixView<float> view() const {
    return {values, row_offsets, element_offsets, row_to_block};
  }
};

/// f(r, e, first, d, k) for every entry e of every row r of J: the block of its DOF starts at
/// row `first` of B and has d rows, the DOF its row k.
template <class F>
void for_each_entry_in_its_block(const Blocks& B, const Rows& J, F&& f) {
  for (std::uint64_t r = 0; r + 1 < J.offsets.size(); ++r) {
    for (std::uint64_t e = J.offsets[r]; e < J.offsets[r + 1]; ++e) {
      const std::uint64_t b = B.row_to_block[J.columns[e]];
      const auto first = static_cast<Eigen::Index>(B.row_offsets[b]);
      const auto d = static_cast<Eigen::Index>(B.row_offsets[b + 1]) - first;
      f(static_cast<Eigen::Index>(r), e, first, d, static_cast<Eigen::Index>(J.columns[e]) - first);
    }
  }
}

Eigen::MatrixXf random_matrix(std::mt19937& random, Eigen::Index rows, Eigen::Index cols) {
  Eigen::MatrixXf out(rows, cols);
  for (Eigen::Index j = 0; j < cols; ++j)
    for (Eigen::Index i = 0; i < rows; ++i) out(i, j) = random_value(random);
  return out;
}

TEST(EntryProductsTest, InverseTimesTransposeAddsEachEntryAsEigenDoes) {
  // Blocks of every size held in registers (1 to 7) and longer ones, alone and side by side,
  // with rows reaching across them; Y starts from values of its own.
  std::mt19937 random(7);
  const std::vector<std::vector<std::uint64_t>> layouts = {{1}, {2}, {3}, {4}, {5},    {6},
                                                           {7}, {8}, {9}, {6, 6}, {3, 1, 7, 2, 8, 5}};
  for (const auto& sizes : layouts) {
    for (const std::uint64_t count : {1, 2, 3, 5}) {
      const Blocks B(random, sizes);
      const Rows J(random, count, B.row_offsets.back());
      const auto n = static_cast<Eigen::Index>(J.n);
      const Eigen::MatrixXf start = random_matrix(random, n, static_cast<Eigen::Index>(count));
      Eigen::MatrixXf expected = start;
      for_each_entry_in_its_block(B, J, [&](Eigen::Index r, std::uint64_t e, Eigen::Index first, Eigen::Index d,
                                            Eigen::Index k) {
        const float* const column = B.values.data() + B.element_offsets[B.row_to_block[J.columns[e]]] + k * d;
        expected.col(r).segment(first, d) += J.values[e] * Eigen::Map<const Eigen::VectorXf>(column, d);
      });
      // Both forms, the 256-bit one where the processor has it.
      for (const bool wide : {false, tarven_utils::has_wide_vectors()}) {
        Eigen::MatrixXf Y = start;
        entries_inverse_times_transpose(B.view(), J.view(), algebra_sparse::view_mut(Y), wide);
        EXPECT_TRUE(same_bits(Y, expected)) << sizes.size() << " blocks, " << count << " rows, wide " << wide;
      }
    }
  }
}

// Over blocks under eight rows the dense solve forms H⁻¹·Jᵀ from J's entries whatever the row
// count, where islands of eight rows or more took the blocked kernel's sums: both must be the
// product to rounding, |Y − Y_exact| ≤ (d + 1)·2⁻²⁴·Σ_k |J(r, k)·H⁻¹(i, k)|, and so W = J·Y.
TEST(EntryProductsTest, InverseTimesTransposeOverSmallBlocksIsTheBlockedKernelsToRounding) {
  std::mt19937 random(5);
  const std::vector<std::vector<std::uint64_t>> layouts = {{6}, {6, 6}, {4}, {7, 6, 1}, {5, 2, 6}};
  std::uint64_t compared = 0, equal_bits = 0, entries = 0;
  for (const auto& sizes : layouts) {
    for (const std::uint64_t count : {8, 12, 24, 40}) {
      const Blocks B(random, sizes);
      const Rows J(random, count, B.row_offsets.back());
      const auto n = static_cast<Eigen::Index>(J.n);
      const auto m = static_cast<Eigen::Index>(count);
      Eigen::MatrixXf entry_form = Eigen::MatrixXf::Zero(n, m);
      entries_inverse_times_transpose(B.view(), J.view(), algebra_sparse::view_mut(entry_form));
      Eigen::MatrixXf kernel_form(n, m);
      const std::optional<KernelOrderRows> rows = KernelOrderRows::of(J.view());
      ASSERT_TRUE(rows);
      if (!kernel_order_block_times_transpose(B.view(), *rows, algebra_sparse::view_mut(kernel_form))) continue;
      ++compared;
      // The exact product and the bound of each entry, in double precision.
      Eigen::MatrixXd exact = Eigen::MatrixXd::Zero(n, m), bound = Eigen::MatrixXd::Zero(n, m);
      Eigen::MatrixXf J_dense = Eigen::MatrixXf::Zero(m, n);
      for_each_entry_in_its_block(B, J, [&](Eigen::Index r, std::uint64_t e, Eigen::Index first, Eigen::Index d,
                                            Eigen::Index k) {
        J_dense(r, static_cast<Eigen::Index>(J.columns[e])) = J.values[e];
        const float* const column = B.values.data() + B.element_offsets[B.row_to_block[J.columns[e]]] + k * d;
        for (Eigen::Index i = 0; i < d; ++i) {
          const double term = double{J.values[e]} * double{column[i]};
          exact(first + i, r) += term;
          bound(first + i, r) += std::fabs(term) * static_cast<double>(d + 1) * 0x1p-24;
        }
      });
      for (Eigen::Index r = 0; r < m; ++r) {
        for (Eigen::Index i = 0; i < n; ++i) {
          EXPECT_LE(std::fabs(entry_form(i, r) - exact(i, r)), bound(i, r)) << sizes.size() << " blocks, " << m;
          EXPECT_LE(std::fabs(kernel_form(i, r) - exact(i, r)), bound(i, r)) << sizes.size() << " blocks, " << m;
          ++entries;
          if (std::bit_cast<std::uint32_t>(entry_form(i, r)) == std::bit_cast<std::uint32_t>(kernel_form(i, r)))
            ++equal_bits;
        }
      }
      // W = J·Y of either form: the same product to rounding, each entry's difference within
      // the rounding J·(Y_entries − Y_kernel) carries, Σ_k |J(s, k)|·2·bound(k, r), and W's own.
      const Eigen::MatrixXd W_entry = (J_dense * entry_form).cast<double>();
      const Eigen::MatrixXd W_kernel = (J_dense * kernel_form).cast<double>();
      const Eigen::MatrixXd carried = J_dense.cast<double>().cwiseAbs() * (2.0 * bound) +
                                      (J_dense.cast<double>().cwiseAbs() * exact.cwiseAbs()) *
                                          (2.0 * static_cast<double>(n + 1) * 0x1p-24);
      EXPECT_TRUE(((W_entry - W_kernel).cwiseAbs().array() <= carried.array()).all()) << sizes.size() << " blocks";
    }
  }
  EXPECT_GT(compared, 10u);
  std::printf("entry and kernel forms of H⁻¹·Jᵀ: %llu of %llu entries with the same bits over %llu products\n",
              static_cast<unsigned long long>(equal_bits), static_cast<unsigned long long>(entries),
              static_cast<unsigned long long>(compared));
}

TEST(EntryProductsTest, TimesSumsEachRowInStoredOrderFromZero) {
  // Columns of Y in every remainder of the groups of four, from one to nine.
  std::mt19937 random(11);
  for (const std::uint64_t n : {1, 6, 13}) {
    for (const std::uint64_t count : {1, 3, 4}) {
      for (Eigen::Index cols = 1; cols <= 9; ++cols) {
        const Rows J(random, count, n);
        const Eigen::MatrixXf Y = random_matrix(random, static_cast<Eigen::Index>(n), cols);
        Eigen::MatrixXf expected(static_cast<Eigen::Index>(count), cols);
        for (Eigen::Index c = 0; c < cols; ++c) {
          for (std::uint64_t r = 0; r < count; ++r) {
            float sum = 0.0f;
            for (std::uint64_t e = J.offsets[r]; e < J.offsets[r + 1]; ++e)
              sum = sum + J.values[e] * Y(static_cast<Eigen::Index>(J.columns[e]), c);
            expected(static_cast<Eigen::Index>(r), c) = sum;
          }
        }
        Eigen::MatrixXf W = Eigen::MatrixXf::Constant(static_cast<Eigen::Index>(count), cols, 7.0f);
        entries_times(J.view(), algebra_sparse::view(Y), algebra_sparse::view_mut(W));
        EXPECT_TRUE(same_bits(W, expected)) << n << " columns of J, " << count << " rows, " << cols << " columns";
      }
    }
  }
}

}  // namespace entry_products_test
