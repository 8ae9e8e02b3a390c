#include "tarvensim_core/algorithm/impulse_method/solver/dense/kernel_order_product.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "algebra_sparse/diagonal.hpp"
#include "algebra_sparse/ops.hpp"
#include "same_bits.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace kernel_order_test {

using tarvensim_core::algorithm::impulse_method::solver::dense::KernelOrderRows;
using tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order_block_times_transpose;
using tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order_product;
using tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order_scratch_rows;
using tarvensim_core::algorithm::impulse_method::solver::dense::uses_blocked_kernel;

/// Sparse rows, owned, with their dense expansion.
struct Rows {
  std::vector<std::uint64_t> offsets{0};
  std::vector<std::uint64_t> columns;
  std::vector<float> values;
  std::uint64_t depth = 0;

  algebra_sparse::csm::CsrMatrixView<float> view() const { return {offsets, columns, values, depth}; }

  Eigen::MatrixXf dense() const {
    Eigen::MatrixXf out = Eigen::MatrixXf::Zero(static_cast<Eigen::Index>(offsets.size() - 1),
                                                static_cast<Eigen::Index>(depth));
    for (std::size_t r = 0; r + 1 < offsets.size(); ++r)
      for (std::uint64_t e = offsets[r]; e < offsets[r + 1]; ++e)
        out(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(columns[e])) = values[e];
    return out;
  }
};

/// A value of random sign and magnitude 2^[−max_exponent, max_exponent], so that the
/// grouping of a sum shows in its rounding (and, for large exponents, overflows).
float random_value(std::mt19937& random, int max_exponent) {
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-max_exponent, max_exponent);
  const float magnitude = std::ldexp(mantissa(random), exponent(random));
  return random() % 2 == 0 ? magnitude : -magnitude;
}

/// Rows with each entry stored with probability `density` (some stored as ±0), and some rows empty.
Rows random_rows(std::mt19937& random, Eigen::Index count, Eigen::Index depth, double density, int max_exponent) {
  Rows rows;
  rows.depth = static_cast<std::uint64_t>(depth);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  for (Eigen::Index r = 0; r < count; ++r) {
    const bool empty = chance(random) < 0.1;
    for (Eigen::Index k = 0; k < depth; ++k) {
      if (empty || chance(random) >= density) continue;
      rows.columns.push_back(static_cast<std::uint64_t>(k));
      const double kind = chance(random);
      rows.values.push_back(kind < 0.03 ? 0.0f : kind < 0.06 ? -0.0f : random_value(random, max_exponent));
    }
    rows.offsets.push_back(rows.columns.size());
  }
  return rows;
}

Eigen::MatrixXf random_matrix(std::mt19937& random, Eigen::Index rows, Eigen::Index cols, int max_exponent) {
  Eigen::MatrixXf out(rows, cols);
  for (Eigen::Index j = 0; j < cols; ++j)
    for (Eigen::Index i = 0; i < rows; ++i) out(i, j) = random_value(random, max_exponent);
  return out;
}

/// Forms W = J·Y from the entries, over scratch filled with a marker value.
bool formed(const Rows& J, const Eigen::MatrixXf& Y, Eigen::MatrixXf& W, bool wide = tarven_utils::has_wide_vectors()) {
  Eigen::MatrixXf scratch = Eigen::MatrixXf::Constant(kernel_order_scratch_rows(Y.cols()), Y.rows(), 3.0f);
  const std::optional<KernelOrderRows> rows = KernelOrderRows::of(J.view());
  return rows && kernel_order_product(*rows, algebra_sparse::view(Y), algebra_sparse::view_mut(W),
                                      algebra_sparse::view_mut(scratch), wide);
}

/// Forms out = B·Jᵀ from the entries.
bool block_formed(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& B, const Rows& J,
                  Eigen::MatrixXf& out, bool wide = tarven_utils::has_wide_vectors()) {
  const std::optional<KernelOrderRows> rows = KernelOrderRows::of(J.view());
  return rows && kernel_order_block_times_transpose(B, *rows, algebra_sparse::view_mut(out), wide);
}

/// The product formed from the entries, or the reason it was not.
testing::AssertionResult same_bits_as_eigen(const Rows& J, const Eigen::MatrixXf& Y) {
  Eigen::MatrixXf expected(J.dense().rows(), Y.cols());
  expected.noalias() = J.dense() * Y;
  Eigen::MatrixXf W = Eigen::MatrixXf::Constant(expected.rows(), expected.cols(), 7.0f);
  if (!formed(J, Y, W))
    return testing::AssertionFailure() << "not formed";
  for (Eigen::Index j = 0; j < W.cols(); ++j)
    for (Eigen::Index i = 0; i < W.rows(); ++i)
      if (std::bit_cast<std::uint32_t>(W(i, j)) != std::bit_cast<std::uint32_t>(expected(i, j)))
        return testing::AssertionFailure() << "entry (" << i << ", " << j << "): " << W(i, j) << " against Eigen's "
                                           << expected(i, j);
  return testing::AssertionSuccess();
}

struct Shape {
  Eigen::Index rows, depth, cols;
};

/// Every remainder of the register blocks: rows modulo 8 and the block of 4, columns modulo 4,
/// depths modulo 8 and 4; and shapes the cache blocking splits into panels of rows, depths or
/// columns.
std::vector<Shape> shapes() {
  std::vector<Shape> out;
  for (const Eigen::Index rows : {2, 3, 4, 5, 7, 8, 9, 12, 13, 15, 17, 34, 35})
    for (const Eigen::Index depth : {1, 2, 5, 7, 8, 9, 16, 17, 27, 60})
      for (const Eigen::Index cols : {2, 3, 4, 5, 8, 13, 34})
        if (uses_blocked_kernel(rows, depth, cols)) out.push_back({rows, depth, cols});
  for (const Shape shape : {Shape{200, 60, 100}, Shape{203, 61, 98}, Shape{250, 600, 20}, Shape{20, 700, 20},
                            Shape{21, 701, 13}, Shape{120, 60, 120}, Shape{123, 60, 117}, Shape{201, 27, 199}})
    out.push_back(shape);
  return out;
}

/// Runs `check` with the machine's cache sizes and with small ones, under which moderate shapes
/// are split into panels along every dimension; the sizes are restored after.
template <class F>
void with_each_cache_size(F check) {
  const std::ptrdiff_t l1 = Eigen::l1CacheSize(), l2 = Eigen::l2CacheSize(), l3 = Eigen::l3CacheSize();
  check();
  Eigen::setCpuCacheSizes(8 * 1024, 64 * 1024, 512 * 1024);
  check();
  Eigen::setCpuCacheSizes(l1, l2, l3);
}

TEST(KernelOrderProduct, SameBitsAsEigenForEveryBlockShapeAndSparsity) {
  with_each_cache_size([] {
    std::mt19937 random(12345);
    for (const Shape shape : shapes()) {
      for (const double density : {0.15, 0.45, 1.0}) {
        const Rows J = random_rows(random, shape.rows, shape.depth, density, 12);
        const Eigen::MatrixXf Y = random_matrix(random, shape.depth, shape.cols, 12);
        EXPECT_TRUE(same_bits_as_eigen(J, Y))
            << shape.rows << " × " << shape.depth << " by " << shape.cols << ", density " << density;
      }
    }
  });
}

TEST(KernelOrderProduct, SameBitsAsEigenWhereFiniteTermsOverflow) {
  // Terms of up to 2^±100 squared overflow to ±∞ and their sums to NaN.
  with_each_cache_size([] {
    std::mt19937 random(777);
    for (const Shape shape : {Shape{13, 17, 9}, Shape{34, 27, 34}, Shape{21, 701, 13}}) {
      const Rows J = random_rows(random, shape.rows, shape.depth, 0.5, 100);
      const Eigen::MatrixXf Y = random_matrix(random, shape.depth, shape.cols, 100);
      const Eigen::MatrixXf W = J.dense() * Y;
      ASSERT_FALSE(W.allFinite());
      EXPECT_TRUE(same_bits_as_eigen(J, Y)) << shape.rows << " × " << shape.depth << " by " << shape.cols;
    }
  });
}

TEST(KernelOrderProduct, TurnsDownWhatItCannotFormExactly) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  std::mt19937 random(99);
  const Rows J = random_rows(random, 12, 9, 0.5, 4);
  const Eigen::MatrixXf Y = random_matrix(random, 9, 8, 4);
  ASSERT_TRUE(same_bits_as_eigen(J, Y));

  const auto formed = [](const Rows& rows, const Eigen::MatrixXf& y, bool wide = tarven_utils::has_wide_vectors()) {
    Eigen::MatrixXf W = Eigen::MatrixXf::Constant(static_cast<Eigen::Index>(rows.offsets.size() - 1), y.cols(), 7.0f);
    const bool done = kernel_order_test::formed(rows, y, W, wide);
    EXPECT_TRUE(done || (W.array() == 7.0f).all()) << "W changed though not formed";
    return done;
  };
  // Y without its last column, so that a column lies past the last group of four.
  const Eigen::MatrixXf Y7 = Y.leftCols(7);
  ASSERT_TRUE(same_bits_as_eigen(J, Y7));
  struct BadEntry {
    const Eigen::MatrixXf* y;
    Eigen::Index row, col;
  };
  // Y with 10 columns, so that the last row and column lie past the blocks of 8 × 8.
  const Eigen::MatrixXf Y10 = random_matrix(random, 9, 10, 4);
  ASSERT_TRUE(same_bits_as_eigen(J, Y10));
  // In a 4 × 4 block of Y, in the row past them, in the column past them, past the blocks of 8 × 8.
  const BadEntry bad_entries[] = {{&Y, 4, 2}, {&Y, 8, 5}, {&Y7, 3, 6}, {&Y10, 8, 9}};
  for (const float bad : {kInf, -kInf, kNaN}) {
    Rows bad_J = J;
    bad_J.values[3] = bad;
    EXPECT_FALSE(formed(bad_J, Y)) << bad;
    // 0·∞ in a skipped term is NaN in Eigen's sum.
    for (const bool wide : {false, true}) {
      if (wide && !tarven_utils::has_wide_vectors()) continue;
      for (const BadEntry& entry : bad_entries) {
        Eigen::MatrixXf bad_Y = *entry.y;
        bad_Y(entry.row, entry.col) = bad;
        EXPECT_FALSE(formed(J, bad_Y, wide))
            << bad << " at (" << entry.row << ", " << entry.col << ")" << (wide ? ", wide" : "");
      }
    }
  }
  Rows repeated = J;
  std::size_t r = 0;
  while (repeated.offsets[r + 1] - repeated.offsets[r] < 2) ++r;
  repeated.columns[repeated.offsets[r] + 1] = repeated.columns[repeated.offsets[r]];
  EXPECT_FALSE(formed(repeated, Y));
  Rows unordered = J;
  std::swap(unordered.columns[unordered.offsets[r]], unordered.columns[unordered.offsets[r] + 1]);
  std::swap(unordered.values[unordered.offsets[r]], unordered.values[unordered.offsets[r] + 1]);
  EXPECT_FALSE(formed(unordered, Y));
  // Plain loops (3 + 9 + 4 < 20) and matrix–vector products are not the blocked kernel.
  EXPECT_FALSE(formed(random_rows(random, 3, 9, 0.5, 4), random_matrix(random, 9, 4, 4)));
  EXPECT_FALSE(formed(random_rows(random, 1, 30, 0.5, 4), random_matrix(random, 30, 8, 4)));
  EXPECT_FALSE(formed(J, random_matrix(random, 9, 1, 4)));
}

/// A block-diagonal matrix of random blocks, owned.
struct Blocks {
  std::vector<float> values;
  std::vector<std::uint64_t> row_offsets{0};
  std::vector<std::uint64_t> element_offsets{0};
  std::vector<std::uint64_t> row_to_block;

  Blocks(std::mt19937& random, const std::vector<Eigen::Index>& sizes, int max_exponent) {
    for (const Eigen::Index d : sizes) {
      for (Eigen::Index e = 0; e < d * d; ++e) values.push_back(random_value(random, max_exponent));
      for (Eigen::Index r = 0; r < d; ++r) row_to_block.push_back(row_offsets.size() - 1);
      row_offsets.push_back(row_offsets.back() + static_cast<std::uint64_t>(d));
      element_offsets.push_back(values.size());
    }
  }

  algebra_sparse::diagonal::DiagonalBlockMatrixView<float> view() const {
    return {values, row_offsets, element_offsets, row_to_block};
  }
};

/// B·Jᵀ formed from the entries against mul_bd_mat over Jᵀ dense, or the reason it was not.
testing::AssertionResult block_product_same_bits(const Blocks& B, const Rows& J) {
  const Eigen::MatrixXf Jt = J.dense().transpose();
  Eigen::MatrixXf expected(Jt.rows(), Jt.cols());
  algebra_sparse::ops::mul_bd_mat<float>(B.view(), algebra_sparse::view(Jt), algebra_sparse::view_mut(expected));
  Eigen::MatrixXf out = Eigen::MatrixXf::Constant(Jt.rows(), Jt.cols(), 7.0f);
  if (!block_formed(B.view(), J, out))
    return testing::AssertionFailure() << "not formed";
  for (Eigen::Index j = 0; j < out.cols(); ++j)
    for (Eigen::Index i = 0; i < out.rows(); ++i)
      if (std::bit_cast<std::uint32_t>(out(i, j)) != std::bit_cast<std::uint32_t>(expected(i, j)))
        return testing::AssertionFailure() << "entry (" << i << ", " << j << "): " << out(i, j) << " against "
                                           << expected(i, j);
  return testing::AssertionSuccess();
}

TEST(KernelOrderProduct, BlockTimesTransposeSameBitsAsEigen) {
  // Blocks of every remainder of the register blocks (rows modulo 8, the block of 4), columns
  // modulo 4, several blocks, and rows reaching across blocks.
  with_each_cache_size([] {
    std::mt19937 random(2024);
    const std::vector<std::vector<Eigen::Index>> layouts = {{4},  {5},  {6},     {7},     {8},      {9},
                                                            {11}, {12}, {13},    {15},    {16},     {27},
                                                            {33}, {60}, {6, 6},  {27, 6}, {6, 9, 13}};
    for (const auto& sizes : layouts) {
      for (const Eigen::Index cols : {2, 3, 5, 8, 13, 17, 24, 34, 61}) {
        const Blocks B(random, sizes, 12);
        const auto n = static_cast<Eigen::Index>(B.row_offsets.back());
        if (!uses_blocked_kernel(sizes.front(), sizes.front(), cols)) continue;
        for (const double density : {0.2, 0.5, 1.0}) {
          const Rows J = random_rows(random, cols, n, density, 12);
          bool all_in_kernel = true;
          for (const Eigen::Index d : sizes) all_in_kernel = all_in_kernel && uses_blocked_kernel(d, d, cols);
          if (!all_in_kernel) continue;
          EXPECT_TRUE(block_product_same_bits(B, J))
              << sizes.size() << " blocks from " << sizes.front() << ", " << cols << " rows, density " << density;
        }
      }
    }
  });
}

TEST(KernelOrderProduct, BlockTimesTransposeTurnsDownWhatItCannotFormExactly) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::mt19937 random(5);
  const Blocks B(random, {9}, 4);
  const Rows J = random_rows(random, 12, 9, 0.5, 4);
  ASSERT_TRUE(block_product_same_bits(B, J));
  const auto formed = [](const Blocks& blocks, const Rows& rows, bool wide = tarven_utils::has_wide_vectors()) {
    Eigen::MatrixXf out = Eigen::MatrixXf::Constant(static_cast<Eigen::Index>(blocks.row_offsets.back()),
                                                    static_cast<Eigen::Index>(rows.offsets.size() - 1), 7.0f);
    const bool done = block_formed(blocks.view(), rows, out, wide);
    EXPECT_TRUE(done || (out.array() == 7.0f).all()) << "out changed though not formed";
    return done;
  };
  for (const float bad : {kInf, -kInf, std::numeric_limits<float>::quiet_NaN()}) {
    for (const bool wide : {false, true}) {
      if (wide && !tarven_utils::has_wide_vectors()) continue;
      // B(1, 1), B(8, 4) in the last rows of a column, past its last full packet of four, and
      // B(8, 8), the block's last entry, past its last full packet of eight.
      for (const std::size_t at : {std::size_t{10}, std::size_t{4 * 9 + 8}, std::size_t{9 * 9 - 1}}) {
        Blocks bad_B = B;
        bad_B.values[at] = bad;
        EXPECT_FALSE(formed(bad_B, J, wide)) << bad << " at " << at << (wide ? ", wide" : "");
      }
    }
    Rows bad_J = J;
    bad_J.values[2] = bad;
    EXPECT_FALSE(formed(B, bad_J)) << bad;
  }
  // A block of 3 rows; plain loops (2·5 + 4 < 20).
  EXPECT_FALSE(formed(Blocks(random, {9, 3}, 4), random_rows(random, 20, 12, 0.5, 4)));
  EXPECT_FALSE(formed(Blocks(random, {5}, 4), random_rows(random, 4, 5, 0.5, 4)));
}

/// The fault message of `check`, or empty when it returns.
template <class F>
std::string fault_of(F check) {
  try {
    check();
  } catch (const tarven_utils::Fault& fault) {
    return fault.message();
  }
  return {};
}

TEST(KernelOrderProduct, RowsExpandedWhileCheckedAsTheyAreStored) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::mt19937 random(17);
  const Rows J = random_rows(random, 11, 9, 0.5, 4);
  // Each change is made to the first row with two entries or more (or the row after it): as
  // drawn the rows pass, any change turns them down or faults, and the entries are written either way.
  std::uint64_t row = 0;
  while (J.offsets[row + 1] - J.offsets[row] < 2) ++row;
  ASSERT_LT(row + 2, J.offsets.size());
  struct Case {
    const char* name;
    void (*change)(Rows&, std::uint64_t);
  };
  const Case cases[] = {
      {"as drawn", [](Rows&, std::uint64_t) {}},
      {"unordered",
       [](Rows& rows, std::uint64_t r) {
         std::swap(rows.columns[rows.offsets[r]], rows.columns[rows.offsets[r] + 1]);
       }},
      {"repeated",
       [](Rows& rows, std::uint64_t r) { rows.columns[rows.offsets[r] + 1] = rows.columns[rows.offsets[r]]; }},
      {"infinite", [](Rows& rows, std::uint64_t r) { rows.values[rows.offsets[r]] = -kInf; }},
      {"NaN",
       [](Rows& rows, std::uint64_t r) { rows.values[rows.offsets[r] + 1] = std::numeric_limits<float>::quiet_NaN(); }},
      {"sum overflows",
       [](Rows& rows, std::uint64_t r) { rows.values[rows.offsets[r]] = rows.values[rows.offsets[r] + 1] = 3e38f; }},
  };
  for (const Case& c : cases) {
    Rows rows = J;
    c.change(rows, row);
    Eigen::MatrixXf dense = Eigen::MatrixXf::Zero(11, 9);
    Eigen::MatrixXf transpose = Eigen::MatrixXf::Zero(9, 11);
    const std::optional<KernelOrderRows> expanded = KernelOrderRows::of_expanding(
        rows.view(), algebra_sparse::view_mut(dense), algebra_sparse::view_mut(transpose));
    EXPECT_EQ(expanded.has_value(), KernelOrderRows::of(rows.view()).has_value()) << c.name;
    EXPECT_EQ(expanded.has_value(), &c == &cases[0]) << c.name;
    EXPECT_TRUE(same_bits(dense, rows.dense())) << c.name;
    EXPECT_TRUE(same_bits(transpose, rows.dense().transpose())) << c.name;
  }
  const Case faults[] = {
      {"column out of range", [](Rows& rows, std::uint64_t r) { rows.columns[rows.offsets[r] + 1] = rows.depth; }},
      {"row past the entries", [](Rows& rows, std::uint64_t) { rows.offsets.back() = rows.values.size() + 1; }},
      {"row ending before it starts",
       [](Rows& rows, std::uint64_t r) { rows.offsets[r + 2] = rows.offsets[r + 1] - 1; }},
  };
  for (const Case& c : faults) {
    Rows rows = J;
    c.change(rows, row);
    Eigen::MatrixXf dense = Eigen::MatrixXf::Zero(11, 9);
    Eigen::MatrixXf transpose = Eigen::MatrixXf::Zero(9, 11);
    EXPECT_EQ(fault_of([&] { KernelOrderRows::of(rows.view()); }), "Matrix index out of bounds.") << c.name;
    EXPECT_EQ(fault_of([&] {
                KernelOrderRows::of_expanding(rows.view(), algebra_sparse::view_mut(dense),
                                              algebra_sparse::view_mut(transpose));
              }),
              "Matrix index out of bounds.")
        << c.name;
  }
}

TEST(KernelOrderProduct, RowsCheckedAlikeByBothForms) {
  // 22 entries over 12 columns: the wide form reads entries 1 to 20 in packets and entry 21
  // after them. Rows start below (rows 2 and 5), at (row 3) and above (row 6) the column
  // before them, and some rows are empty.
  Rows built;
  built.depth = 12;
  for (const std::vector<std::uint64_t>& row : std::vector<std::vector<std::uint64_t>>{
           {0, 3, 5, 7, 11}, {}, {1, 2, 4, 6, 8, 9, 10}, {10, 11}, {}, {0, 1, 2, 3, 4, 5}, {7, 8}, {}}) {
    for (const std::uint64_t column : row) {
      built.columns.push_back(column);
      built.values.push_back(1.0f + static_cast<float>(built.values.size()));
    }
    built.offsets.push_back(built.columns.size());
  }
  enum class Outcome { Pass, TurnedDown, Fault };
  struct Case {
    const char* name;
    void (*change)(Rows&);
    Outcome outcome;
  };
  const Case cases[] = {
      {"as built", [](Rows&) {}, Outcome::Pass},
      {"entries after others not read",
       [](Rows& rows) {
         rows.columns.insert(rows.columns.begin(), {99, 98});
         rows.values.insert(rows.values.begin(), {std::numeric_limits<float>::infinity(), 1.0f});
         for (std::uint64_t& offset : rows.offsets) offset += 2;
       },
       Outcome::Pass},
      {"repeat inside the packets", [](Rows& rows) { rows.columns[9] = rows.columns[8]; }, Outcome::TurnedDown},
      {"descent after a row's start", [](Rows& rows) { rows.columns[13] = 9; }, Outcome::TurnedDown},
      {"descent in the last entry", [](Rows& rows) { rows.columns[21] = 6; }, Outcome::TurnedDown},
      {"infinite value", [](Rows& rows) { rows.values[5] = -std::numeric_limits<float>::infinity(); },
       Outcome::TurnedDown},
      {"column past the depth first", [](Rows& rows) { rows.columns[0] = 12; }, Outcome::Fault},
      {"column past the depth inside the packets", [](Rows& rows) { rows.columns[10] = 12; }, Outcome::Fault},
      {"column past the depth in the last entry", [](Rows& rows) { rows.columns[21] = 12; }, Outcome::Fault},
      {"column past the depth in an unordered row",
       [](Rows& rows) { rows.columns[1] = 2, rows.columns[2] = std::numeric_limits<std::uint64_t>::max(); },
       Outcome::Fault},
      {"no columns", [](Rows& rows) { rows.depth = 0; }, Outcome::Fault},
      {"no columns and no entries",
       [](Rows& rows) {
         rows.depth = 0;
         std::fill(rows.offsets.begin(), rows.offsets.end(), 0);
       },
       Outcome::Pass},
      {"row past the entries", [](Rows& rows) { rows.offsets.back() = rows.columns.size() + 1; }, Outcome::Fault},
      {"row ending before it starts", [](Rows& rows) { rows.offsets[3] = rows.offsets[2] - 1; }, Outcome::Fault},
  };
  for (const bool wide : {false, true}) {
    if (wide && !tarven_utils::has_wide_vectors()) continue;
    for (const Case& c : cases) {
      Rows rows = built;
      c.change(rows);
      const std::string fault = fault_of([&] {
        EXPECT_EQ(KernelOrderRows::of(rows.view(), wide).has_value(), c.outcome == Outcome::Pass)
            << c.name << (wide ? ", wide" : "");
      });
      EXPECT_EQ(fault, c.outcome == Outcome::Fault ? "Matrix index out of bounds." : "")
          << c.name << (wide ? ", wide" : "");
    }
  }
}

TEST(KernelOrderProduct, WideFormGivesTheBitsOfThePacketsOfFour) {
  if (!tarven_utils::has_wide_vectors()) GTEST_SKIP() << "no 256-bit vectors on this processor";
  with_each_cache_size([] {
    std::mt19937 random(88);
    // J·Y: every count of groups of four columns (1 to 8 in a pass, more than one pass) with
    // the last columns past them, for every kind of row (blocks of 8, the block of 4, single
    // rows) and depths modulo 4 and 8.
    for (const Eigen::Index rows : {8, 12, 13, 29})
      for (const Eigen::Index depth : {7, 9, 27})
        for (Eigen::Index cols = 2; cols <= 41; ++cols) {
          if (!uses_blocked_kernel(rows, depth, cols)) continue;
          const Rows J = random_rows(random, rows, depth, 0.45, 12);
          const Eigen::MatrixXf Y = random_matrix(random, depth, cols, 12);
          Eigen::MatrixXf baseline = Eigen::MatrixXf::Constant(rows, cols, 7.0f), wide = baseline;
          ASSERT_TRUE(formed(J, Y, baseline, false) && formed(J, Y, wide, true));
          EXPECT_TRUE(same_bits(wide, baseline)) << rows << " × " << depth << " by " << cols;
        }
    // B·Jᵀ: blocks of every size modulo 8 from 8 to 72 rows (packets of their blocks of 8 in
    // passes of up to 32 rows), for rows of J in groups of four and past them.
    for (Eigen::Index d = 8; d <= 72; ++d)
      for (const Eigen::Index cols : {6, 7, 25}) {
        const Blocks B(random, {d}, 12);
        const Rows J = random_rows(random, cols, d, 0.5, 12);
        Eigen::MatrixXf baseline = Eigen::MatrixXf::Constant(d, cols, 7.0f), wide = baseline;
        ASSERT_TRUE(block_formed(B.view(), J, baseline, false) && block_formed(B.view(), J, wide, true)) << d;
        EXPECT_TRUE(same_bits(wide, baseline)) << "block of " << d << ", " << cols << " rows";
      }
  });
}

}  // namespace kernel_order_test
