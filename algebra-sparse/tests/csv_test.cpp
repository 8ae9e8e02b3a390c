#include "algebra_sparse/csv.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "faults_with.hpp"

namespace {

using algebra_sparse::csv::CsVecBuilder;
using algebra_sparse::csv::CsVecView;
using testing::ElementsAre;

struct Arrays {
  std::vector<std::uint64_t> cols;
  std::vector<std::uint64_t> offsets{0};
  std::vector<float> values;

  CsVecBuilder<float> row(std::uint64_t base = 0, float threshold = 1e-4f) {
    return CsVecBuilder<float>(cols, offsets, values, base, threshold);
  }
};

TEST(CsVecBuilder, ClosingAppendsRowEndRelativeToBase) {
  Arrays a;
  a.cols = {1};
  a.values = {5.0f};  // an entry of an earlier matrix
  {
    auto row = a.row(1);
    row.push(0, 1.0f);
    row.push(4, -2.0f);
    EXPECT_EQ(row.entry_count(), 2u);
  }
  EXPECT_THAT(a.offsets, ElementsAre(0, 2));
  EXPECT_THAT(a.cols, ElementsAre(1, 0, 4));
  EXPECT_THAT(a.values, ElementsAre(5.0f, 1.0f, -2.0f));
}

TEST(CsVecBuilder, RowWithoutEntriesLeavesOffsetsUnchanged) {
  Arrays a;
  { auto row = a.row(); }
  EXPECT_THAT(a.offsets, ElementsAre(0));
}

TEST(CsVecBuilder, ZeroThresholdIsExclusive) {
  Arrays a;
  auto row = a.row(0, 1e-4f);
  EXPECT_THAT([&] { row.push(0, 1e-4f); }, faults_with("Cannot push zero value to Sparse Vec"));
  EXPECT_THAT([&] { row.push(0, -1e-4f); }, faults_with("Cannot push zero value to Sparse Vec"));
  EXPECT_THAT([&] { row.push(0, std::numeric_limits<float>::quiet_NaN()); },
              faults_with("Cannot push zero value to Sparse Vec"));
  const float above = std::nextafter(1e-4f, 1.0f);
  row.push(0, above);
  EXPECT_THAT(a.values, ElementsAre(above));
}

TEST(CsVecBuilder, ColumnsMustAscendWithinARowOnly) {
  Arrays a;
  {
    auto row = a.row();
    row.push(3, 1.0f);
    row.push(7, 1.0f);
    EXPECT_THAT([&] { row.push(5, 1.0f); }, faults_with("sparse element indices must be in ascending order"));
    EXPECT_THAT([&] { row.push(7, 1.0f); }, faults_with("sparse element indices must be in ascending order"));
    row.push(9, 1.0f);
  }
  {
    auto row = a.row();
    row.push(7, 2.0f);  // the previous row ends in 9: not compared
  }
  EXPECT_THAT(a.cols, ElementsAre(3, 7, 9, 7));
  EXPECT_THAT(a.offsets, ElementsAre(0, 3, 4));
}

TEST(CsVecBuilder, AbandonedRowIsClosedWhileUnwinding) {
  Arrays a;
  try {
    auto row = a.row();
    row.push(2, 1.0f);
    throw std::runtime_error("leave");
  } catch (const std::runtime_error&) {
  }
  EXPECT_THAT(a.offsets, ElementsAre(0, 1));
}

TEST(CsVecView, DotAccumulatesStoredEntries) {
  const std::vector<std::uint64_t> idx{0, 2, 3};
  const std::vector<float> val{2.0f, -1.0f, 0.5f};
  const CsVecView<float> v{idx, val, 4};
  const std::vector<float> x{1.0f, 100.0f, 3.0f, 4.0f};
  EXPECT_EQ(v.nnz(), 3u);
  EXPECT_EQ(v.dot(x), 2.0f - 3.0f + 2.0f);
  const std::vector<float> short_x{1.0f, 2.0f, 3.0f};
  EXPECT_THAT([&] { (void)v.dot(short_x); }, faults_with("Matrix index out of bounds."));
}

}  // namespace
