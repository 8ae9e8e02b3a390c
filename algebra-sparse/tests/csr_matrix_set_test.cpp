/*
 * Checks how sparse matrices stored by rows are packed one after another into shared arrays and
 * read back, against dense matrices and offsets worked out by hand. A set's builder hands out
 * rows, entries are pushed into the open row, and the row ends with its scope; the set is read
 * only after those scopes have closed. Views then borrow the arrays, and some tests give them
 * broken ranges to see the faults. A matrix that stands alone is checked last, as it treats its
 * offsets differently.
 */
#include "algebra_sparse/csr_matrix_set.hpp"

#include <cstdint>
#include <random>
#include <vector>

#include <Eigen/Core>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "algebra_sparse/csm.hpp"
#include "faults_with.hpp"

namespace {

using algebra_sparse::DMatrix;
using algebra_sparse::csm::CsrMatrix;
using algebra_sparse::csr_matrix_set::CsrMatrixSet;
using algebra_sparse::csr_matrix_set::CsrRange;
using testing::ElementsAre;

/// Writes the non-zero entries of `dense` row by row as the next matrix of `set`; rows that
/// are all zero are not created.
void append_dense(CsrMatrixSet<float>& set, const DMatrix<float>& dense) {
  auto builder = set.builder(dense.cols(), 1e-10f);
  for (Eigen::Index i = 0; i < dense.rows(); ++i) {
    // Lives for one pass of the loop: its end closes the row before the next one is opened.
    auto row = builder.row();
    for (Eigen::Index j = 0; j < dense.cols(); ++j) {
      if (dense(i, j) != 0.0f) row.push(j, dense(i, j));
    }
  }
}

// Keeps about 40% of the entries, drawn between −2 and 2, and leaves the rest exactly 0.
DMatrix<float> random_sparse(Eigen::Index rows, Eigen::Index cols, std::mt19937& rng) {
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  std::bernoulli_distribution keep(0.4);
  DMatrix<float> m = DMatrix<float>::Zero(rows, cols);
  for (Eigen::Index i = 0; i < rows; ++i) {
    for (Eigen::Index j = 0; j < cols; ++j) {
      if (keep(rng)) m(i, j) = value(rng);
    }
    // `append_dense` drops all-zero rows, which would leave the view with fewer rows than the
    // dense matrix; i % cols keeps the column in range should rows exceed cols.
    m(i, i % cols) = 1.0f + value(rng) * value(rng);  // every row non-empty
  }
  return m;
}

TEST(CsrMatrixSet, MatricesRoundTripThroughDenseForm) {
  std::mt19937 rng(7);
  // A braced list is evaluated left to right, so the draws from the shared rng fall to the three
  // matrices in a fixed order.
  const std::vector<DMatrix<float>> dense{random_sparse(5, 7, rng), random_sparse(3, 4, rng),
                                          random_sparse(6, 6, rng)};
  CsrMatrixSet<float> set;
  for (const auto& m : dense) append_dense(set, m);
  ASSERT_EQ(set.len(), dense.size());
  for (std::size_t k = 0; k < dense.size(); ++k) {
    const auto view = set.view(k);
    EXPECT_EQ(view.nrows(), static_cast<std::uint64_t>(dense[k].rows()));
    EXPECT_EQ(view.num_cols(), static_cast<std::uint64_t>(dense[k].cols()));
    // Exact equality is right here: the values are stored and read back, with no arithmetic on
    // them.
    EXPECT_EQ(view.to_dense(), dense[k]) << "matrix " << k;
  }
}

TEST(CsrMatrixSet, SecondMatrixRestartsItsOffsetsAndEntries) {
  CsrMatrixSet<float> set;
  {
    auto b = set.builder(3, 1e-10f);
    auto r = b.row();
    r.push(0, 1.0f);
    r.push(2, 2.0f);
  }
  {
    auto b = set.builder(2, 1e-10f);
    { auto r = b.row(); r.push(1, 3.0f); }
    { auto r = b.row(); }  // empty: not a row
    { auto r = b.row(); r.push(0, 4.0f); }
  }
  // Offsets count from 0 within each matrix: 0, 2 for the first one's single row of two entries,
  // then 0, 1, 2 for the second one's two rows of one entry. The empty row between those two adds
  // no repeated offset.
  EXPECT_THAT(set.row_offsets, ElementsAre(0, 2, 0, 1, 2));
  EXPECT_THAT(set.col_counts, ElementsAre(3, 2));
  // The second and fourth numbers are the entry count and the offset count (one more than the
  // rows): 2 and 2, then 2 and 3. The first and third are the two starts, both 0 and then both 2.
  EXPECT_THAT(set.ranges, ElementsAre(CsrRange{0, 2, 0, 2}, CsrRange{2, 2, 2, 3}));
  const auto second = set.view(1);
  EXPECT_EQ(second.nrows(), 2u);
  EXPECT_THAT(second.values, ElementsAre(3.0f, 4.0f));
  // The view points into the set's own array, just past the first matrix's two values.
  EXPECT_EQ(second.values.data(), set.values.data() + 2);
  const auto row = second.row(1);
  EXPECT_THAT(row.indices, ElementsAre(0));
  EXPECT_EQ(row.dim, 2u);
}

// Unlike an empty row, an empty matrix is recorded: it keeps its leading offset 0, from which the
// row count comes to 0, and its column count 4.
TEST(CsrMatrixSet, MatrixWithoutRows) {
  CsrMatrixSet<float> set;
  { auto b = set.builder(4, 1e-10f); }
  const auto view = set.view(0);
  EXPECT_THAT(view.row_offsets, ElementsAre(0));
  EXPECT_EQ(set.ranges[0].entry_count, 0u);
  const DMatrix<float> dense = view.to_dense();
  EXPECT_EQ(dense.rows(), 0);
  EXPECT_EQ(dense.cols(), 4);
}

TEST(CsrMatrixSet, ClearKeepsCapacity) {
  CsrMatrixSet<float> set;
  append_dense(set, DMatrix<float>::Identity(3, 3));
  const auto capacity = set.values.capacity();
  set.clear();
  EXPECT_EQ(set.len(), 0u);
  // Even the leading offset 0 is gone, since it belongs to each matrix and not to the set.
  EXPECT_TRUE(set.row_offsets.empty() && set.col_counts.empty() && set.values.empty());
  EXPECT_EQ(set.values.capacity(), capacity);
}

TEST(CsrMatrixSetView, SplitDividesMatricesOnly) {
  CsrMatrixSet<float> set;
  // Matrix k − 1 is k × k with k on its diagonal, so size and values tell the matrices apart;
  // together they hold 1 + 2 + 3 = 6 entries.
  for (int k = 1; k <= 3; ++k) append_dense(set, DMatrix<float>::Identity(k, k) * static_cast<float>(k));
  const auto whole = set.as_view();
  const auto [left, right] = whole.split_at(1);
  EXPECT_EQ(left.len(), 1u);
  EXPECT_EQ(right.len(), 2u);
  EXPECT_EQ(right.view(1).to_dense(), set.view(2).to_dense());
  // The ranges keep their starts counted from the whole set, so the right part still carries all
  // six values.
  EXPECT_EQ(right.values.size(), set.values.size());
  const auto [all, none] = whole.split_at(3);
  EXPECT_EQ(all.len(), 3u);
  EXPECT_EQ(none.len(), 0u);
  EXPECT_THAT([&] { (void)whole.split_at(4); }, faults_with("mid > len"));
}

TEST(CsrMatrixSetView, ViewChecksIndexAndRanges) {
  CsrMatrixSet<float> set;
  append_dense(set, DMatrix<float>::Identity(2, 2));
  EXPECT_THAT([&] { (void)set.view(1); }, faults_with("index out of bounds: the len is 1 but the index is 1"));
  // The identity has two entries starting at 0; a count of 5 moves the end to 5, past the length
  // 2.
  set.ranges[0].entry_count = 5;
  EXPECT_THAT([&] { (void)set.view(0); }, faults_with("range end index 5 out of range for slice of length 2"));
}

TEST(CsrMatrixView, RowAndDenseFormCheckTheirRanges) {
  // The last offset claims three entries where the arrays have two: row 0 spans [0, 1) and fits,
  // row 1 spans [1, 3) and does not.
  const std::vector<std::uint64_t> offsets{0, 1, 3};
  const std::vector<std::uint64_t> cols{0, 1};
  const std::vector<float> values{1.0f, 2.0f};
  const algebra_sparse::csm::CsrMatrixView<float> view{offsets, cols, values, 2};
  EXPECT_THAT([&] { (void)view.row(2); }, faults_with("index out of bounds: the len is 2 but the index is 2"));
  EXPECT_THAT([&] { (void)view.row(1); }, faults_with("range end index 3 out of range for slice of length 2"));
  EXPECT_THAT([&] { (void)view.to_dense(); }, faults_with("range end index 3 out of range for slice of length 2"));
  const std::vector<std::uint64_t> one_row{0, 2};
  // Here the offsets fit the arrays, but column 5 lies outside the view's 2 columns, which shows
  // once the entry is placed in the dense matrix.
  const std::vector<std::uint64_t> wide_cols{0, 5};
  const algebra_sparse::csm::CsrMatrixView<float> wide{one_row, wide_cols, values, 2};
  EXPECT_THAT([&] { (void)wide.to_dense(); }, faults_with("Matrix index out of bounds."));
}

TEST(CsrMatrix, RowsCountFromZeroAndClearRestarts) {
  CsrMatrix<float> m;
  { auto r = m.row(1e-4f); r.push(1, 2.0f); }
  { auto r = m.row(1e-4f); r.push(0, 3.0f); r.push(2, 4.0f); }
  EXPECT_THAT(m.row_offsets, ElementsAre(0, 1, 3));
  DMatrix<float> expected(2, 3);
  expected << 0, 2, 0, 3, 0, 4;
  // The column count comes with the view, as the rows were opened without one.
  EXPECT_EQ(m.view(3).to_dense(), expected);
  m.clear();
  // Back to the single 0 and not to an empty array, as a cleared set would be: the row count is
  // one less than the number of offsets.
  EXPECT_THAT(m.row_offsets, ElementsAre(0));
  EXPECT_EQ(m.view(3).nrows(), 0u);
}

}  // namespace
