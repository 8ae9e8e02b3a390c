#include "algebra_sparse/factorization/elimination_tree.hpp"

#include <cstdint>
#include <vector>

#include <Eigen/Core>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "algebra_sparse/dense.hpp"
#include "faults_with.hpp"

namespace {

using algebra_sparse::DMatrix;
using algebra_sparse::factorization::elimination_tree::EliminationTreeView;
using algebra_sparse::factorization::elimination_tree::merge_clique;
using algebra_sparse::factorization::elimination_tree::NO_PARENT;
using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr std::uint64_t none = NO_PARENT;

struct MergeCase {
  const char* name;
  std::vector<std::uint64_t> parents;
  std::vector<std::uint64_t> indices;
  std::vector<std::uint64_t> expected;
};

TEST(MergeClique, LinksIndicesOntoOneChain) {
  const MergeCase cases[] = {
      {"re-parents below the lower index", {none, 0, 1, 2, 0}, {1, 4}, {none, 0, 1, 2, 1}},
      {"already linked", {none, 0, 1, 2, 0}, {2, 3}, {none, 0, 1, 2, 0}},
      {"ancestor further up", {none, 0, 1, 2, 0}, {0, 3}, {none, 0, 1, 2, 0}},
      {"root joins a chain", {none, none, none}, {0, 2}, {none, none, 0}},
      {"old chain hangs below", {none, none, 1, 0}, {2, 3}, {none, 0, 1, 2}},
      {"three indices", {none, 0, 0, 0}, {1, 2, 3}, {none, 0, 1, 2}},
      {"single index", {none, 0, 0}, {2}, {none, 0, 0}},
      {"repeated index", {none, 0, 0}, {2, 2}, {none, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint64_t> parents = c.parents;
    merge_clique(parents, c.indices);
    EXPECT_THAT(parents, ElementsAreArray(c.expected)) << c.name;
    for (std::size_t i = 0; i < parents.size(); ++i) {
      if (parents[i] != none) {
        EXPECT_LT(parents[i], i) << c.name;
      }
    }
  }
}

TEST(MergeClique, KeepsEveryEarlierAncestor) {
  // Two branches of 0: 0-1-3 and 0-2-4; coupling 3 and 4 puts them on one chain.
  std::vector<std::uint64_t> parents{none, 0, 0, 1, 2};
  const std::vector<std::uint64_t> before = parents;
  merge_clique(parents, std::vector<std::uint64_t>{3, 4});
  const auto is_ancestor = [&](std::uint64_t a, std::uint64_t d) {
    for (std::uint64_t p = parents[d]; p != none; p = parents[p]) {
      if (p == a) return true;
    }
    return false;
  };
  EXPECT_TRUE(is_ancestor(3, 4));
  for (std::uint64_t d = 0; d < before.size(); ++d) {
    for (std::uint64_t p = before[d]; p != none; p = before[p]) EXPECT_TRUE(is_ancestor(p, d)) << p << " of " << d;
  }
}

TEST(MergeClique, IndexOutsideTheTreeFaults) {
  std::vector<std::uint64_t> parents{none, 0};
  EXPECT_THAT([&] { merge_clique(parents, std::vector<std::uint64_t>{0, 2}); },
              faults_with("index out of bounds: the len is 2 but the index is 2"));
}

TEST(CopyMatrix, CopiesDiagonalAndAncestorEntriesOnly) {
  const std::vector<std::uint64_t> parents{none, 0, 0};  // a star: (2, 1) is off the tree
  DMatrix<float> source(3, 3);
  source << 1, 2, 3, 4, 5, 6, 7, 8, 9;
  DMatrix<float> dest = DMatrix<float>::Constant(3, 3, -1.0f);
  const EliminationTreeView tree{parents};
  tree.copy_matrix<float>(algebra_sparse::view(source), algebra_sparse::view_mut(dest), true);
  DMatrix<float> kept(3, 3);
  kept << 1, -1, -1, 4, 5, -1, 7, -1, 9;
  EXPECT_EQ(dest, kept);
  tree.copy_matrix<float>(algebra_sparse::view(source), algebra_sparse::view_mut(dest), false);
  DMatrix<float> cleared(3, 3);
  cleared << 1, 0, 0, 4, 5, 0, 7, 0, 9;
  EXPECT_EQ(dest, cleared);
}

TEST(CopyMatrix, ShapeChecksInOrder) {
  const std::vector<std::uint64_t> parents{none, 0};
  const EliminationTreeView tree{parents};
  DMatrix<float> ok(2, 2), rows3(3, 2), cols3(2, 3);
  const auto copy = [&](DMatrix<float>& s, DMatrix<float>& d) {
    return [&] { tree.copy_matrix<float>(algebra_sparse::view(s), algebra_sparse::view_mut(d), false); };
  };
  EXPECT_THAT(copy(rows3, rows3), faults_with("Source matrix must have 2 rows"));
  EXPECT_THAT(copy(cols3, cols3), faults_with("Source matrix must have 2 columns"));
  EXPECT_THAT(copy(ok, rows3), faults_with("Destination matrix must have 2 rows"));
  EXPECT_THAT(copy(ok, cols3), faults_with("Destination matrix must have 2 columns"));
  const std::vector<std::uint64_t> bad{none, 5};
  const EliminationTreeView bad_tree{bad};
  EXPECT_THAT([&] { bad_tree.copy_matrix<float>(algebra_sparse::view(ok), algebra_sparse::view_mut(ok), true); },
              faults_with("Matrix index out of bounds."));
}

TEST(CopyMatrix, ReadsAndWritesThroughColumnStrides) {
  // 3 × 3 views into taller storage (column strides 4 and 5): the tree's entries move, the
  // rest of both storages stays.
  const std::vector<std::uint64_t> parents{none, 0, 1};
  std::vector<float> from(12), to(15, -1.0f);
  for (std::size_t k = 0; k < from.size(); ++k) from[k] = static_cast<float>(k);
  const EliminationTreeView tree{parents};
  tree.copy_matrix<float>(algebra_sparse::DMatrixView<float>(from.data(), 3, 3, Eigen::OuterStride<>(4)),
                          algebra_sparse::DMatrixViewMut<float>(to.data(), 3, 3, Eigen::OuterStride<>(5)), true);
  // Lower triangle (a chain) and diagonal: source (r, c) = r + 4·c lands at r + 5·c.
  const std::vector<float> expected{0, 1, 2, -1, -1, -1, 5, 6, -1, -1, -1, -1, 10, -1, -1};
  EXPECT_EQ(to, expected);
}

}  // namespace
