/*
 * Checks a set of sparse vectors packed into shared index and value arrays, with a dimension and a
 * range for each vector. Entries go in through a builder, whose vector is complete once its scope
 * ends, or through one call of push_vector, and both ways must give the same arrays and the same
 * faults. Reading goes through get, on the set or on a view split from it, which checks each range
 * against the arrays it borrows.
 */
#include "algebra_sparse/csv_set.hpp"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "faults_with.hpp"

namespace {

using algebra_sparse::csv_set::CsVecRange;
using algebra_sparse::csv_set::CsVecSet;
using testing::ElementsAre;

TEST(CsVecSet, VectorsKeepTheirDimensionAndRange) {
  CsVecSet<float> set;
  {
    auto b = set.builder(5, 1e-4f);
    b.push(1, 2.0f);
    b.push(4, -3.0f);
  }
  { auto b = set.builder(9, 1e-4f); }  // no entries: not recorded
  {
    auto b = set.builder(3, 1e-4f);
    // Index 0 is accepted after the first vector's 4: the order is required within a vector, not
    // across the set.
    b.push(0, 7.0f);
    // Counts this builder's own entries, not the three now in the set.
    EXPECT_EQ(b.entry_count(), 1u);
  }
  ASSERT_EQ(set.len(), 2u);
  EXPECT_THAT(set.dims, ElementsAre(5, 3));
  // Index start, value start and entry count: two entries from 0, then one from 2. The vector of
  // dimension 9 left neither a range nor a dimension.
  EXPECT_THAT(set.ranges, ElementsAre(CsVecRange{0, 0, 2}, CsVecRange{2, 2, 1}));
  const auto second = set.get(1);
  EXPECT_THAT(second.indices, ElementsAre(0));
  EXPECT_THAT(second.values, ElementsAre(7.0f));
  EXPECT_EQ(second.dim, 3u);
  EXPECT_THAT([&] { (void)set.get(2); }, faults_with("index out of bounds: the len is 2 but the index is 2"));
}

TEST(CsVecSetBuilder, PushChecksInOrder) {
  CsVecSet<float> set;
  auto b = set.builder(4, 1e-4f);
  // Index 9 is out of bounds as well, yet the fault names the value, which is therefore tested
  // first. A value equal to the threshold 1e-4 already counts as zero.
  EXPECT_THAT([&] { b.push(9, 1e-4f); }, faults_with("Cannot push zero value to sparse vector"));
  // NaN must be refused too, which a plain |value| ≤ threshold would miss, since it is false for
  // NaN.
  EXPECT_THAT([&] { b.push(0, std::numeric_limits<float>::quiet_NaN()); },
              faults_with("Cannot push zero value to sparse vector"));
  b.push(2, 1.0f);
  // The order is strict, so a repeated index faults like a falling one.
  EXPECT_THAT([&] { b.push(2, 1.0f); }, faults_with("Sparse vector indices must be in ascending order, got 2 after 2"));
  EXPECT_THAT([&] { b.push(1, 1.0f); }, faults_with("Sparse vector indices must be in ascending order, got 1 after 2"));
  EXPECT_THAT([&] { b.push(4, 1.0f); }, faults_with("Index 4 out of bounds for vector with dim 4"));
  // 3 is the last index that dimension 4 allows; 2 and 3 are the only pushes accepted, hence the
  // count of 2.
  b.push(3, 1.0f);
  EXPECT_EQ(b.entry_count(), 2u);
}

// push_vector appends what the builder's pushes and close append after a set's
// earlier vectors, and faults where they fault.
TEST(CsVecSet, PushVectorAppendsAndFaultsAsTheBuilder) {
  using Entries = std::vector<std::pair<std::uint64_t, float>>;
  // Entries for a vector of dimension 4, with the fault message expected of them, or null where
  // they must be accepted.
  struct Case {
    Entries entries;
    const char* fault;
  };
  // The first case starts at index 1, also the last index of the vector pushed before it, so an
  // order check reaching back past the new vector's start would fault here.
  const std::vector<Case> cases = {
      {{{1, 2.0f}, {3, -1.0f}}, nullptr},
      {{}, nullptr},
      {{{0, 1e-4f}}, "Cannot push zero value to sparse vector"},
      {{{0, std::numeric_limits<float>::quiet_NaN()}}, "Cannot push zero value to sparse vector"},
      {{{2, 1.0f}, {2, 1.0f}}, "Sparse vector indices must be in ascending order, got 2 after 2"},
      {{{2, 1.0f}, {1, 1.0f}}, "Sparse vector indices must be in ascending order, got 1 after 2"},
      {{{1, 1.0f}, {4, 1.0f}}, "Index 4 out of bounds for vector with dim 4"},
  };
  const auto with_first_vector = [] {
    CsVecSet<float> set;
    auto b = set.builder(2, 1e-4f);
    b.push(0, 5.0f);
    b.push(1, 6.0f);
    return set;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.size());
    CsVecSet<float> set = with_first_vector();
    const auto push = [&] {
      // The count is given up front and each entry is fetched by its position e.
      set.push_vector(4, 1e-4f, c.entries.size(), [&](std::size_t e) { return c.entries[e]; });
    };
    if (c.fault) {
      EXPECT_THAT(push, faults_with(c.fault));
      // What a fault leaves in the set is not compared.
      continue;
    }
    push();
    // The reference takes the same entries through a builder, whose block ends before the
    // comparison so that its vector is closed.
    CsVecSet<float> built = with_first_vector();
    {
      auto b = built.builder(4, 1e-4f);
      for (const auto& [index, value] : c.entries) b.push(index, value);
    }
    EXPECT_EQ(set.indices, built.indices);
    EXPECT_EQ(set.values, built.values);
    EXPECT_EQ(set.dims, built.dims);
    EXPECT_EQ(set.ranges, built.ranges);
  }
}

TEST(CsVecSetView, SplitAtDividesVectors) {
  CsVecSet<float> set;
  for (std::uint64_t k = 0; k < 3; ++k) {
    auto b = set.builder(3, 1e-4f);
    // Vector k holds k + 1 at index k, so the value 3 below identifies the third vector.
    b.push(k, static_cast<float>(k + 1));
  }
  const auto [left, right] = set.as_view().split_at(2);
  EXPECT_EQ(left.len(), 2u);
  ASSERT_EQ(right.len(), 1u);
  EXPECT_THAT(right.get(0).values, ElementsAre(3.0f));
  // Splitting at the length itself is allowed and leaves the second part empty; one more faults.
  EXPECT_EQ(set.as_view().split_at(3).second.len(), 0u);
  EXPECT_THAT([&] { (void)set.as_view().split_at(4); }, faults_with("mid > len"));
}

TEST(CsVecSetView, GetFaultsWhenARangeLeavesTheArrays) {
  const std::uint64_t indices[] = {0, 1};
  const float values[] = {1.0f};
  const std::uint64_t dims[] = {2, 2};
  // The second range takes one index from 2 and so ends at 3, past the two indices; its values,
  // [0, 1), fit, so the fault comes from the indices alone.
  const CsVecRange ranges[] = {{0, 0, 1}, {2, 0, 1}};
  const algebra_sparse::csv_set::CsVecSetView<float> view{indices, values, dims, ranges};
  EXPECT_THAT(view.get(0).indices, ElementsAre(0));
  EXPECT_THAT([&] { (void)view.get(1); }, faults_with("range end index 3 out of range for slice of length 2"));
  // The reverse case: the indices [0, 1) fit, while the values [1, 2) run past the single value.
  const CsVecRange values_outside[] = {{0, 1, 1}};
  const algebra_sparse::csv_set::CsVecSetView<float> short_values{indices, values, dims, values_outside};
  EXPECT_THAT([&] { (void)short_values.get(0); }, faults_with("range end index 2 out of range for slice of length 1"));
}

TEST(CsVecSet, ClearEmptiesEverything) {
  CsVecSet<float> set;
  {
    auto b = set.builder(2, 1e-4f);
    b.push(1, 1.0f);
  }
  // The builder's block has ended, so there is a finished vector to remove.
  set.clear();
  EXPECT_EQ(set.len(), 0u);
  EXPECT_TRUE(set.indices.empty() && set.values.empty() && set.dims.empty());
}

}  // namespace
