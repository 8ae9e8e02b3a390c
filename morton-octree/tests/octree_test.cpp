#include "morton_octree/octree.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "octree_testing.hpp"

namespace morton_octree::octree {
namespace {

using namespace error;

const float nan = std::numeric_limits<float>::quiet_NaN();

Aabb3 box(Eigen::Vector3f min, Eigen::Vector3f max) { return Aabb3{min, max}; }

const Aabb3 unit = box({0, 0, 0}, {1, 1, 1});

std::vector<MortonLeaf<int>> children_of_root(std::initializer_list<int> octants) {
  std::vector<MortonLeaf<int>> leaves;
  for (int o : octants) leaves.push_back({MortonKey{std::uint64_t(o), 1}, o});
  return leaves;
}

TEST(MortonRootBound, MustHavePositiveExtentOnEveryAxis) {
  struct Case {
    Aabb3 bound;
    bool valid;
  };
  const Case cases[] = {
      {unit, true},
      {box({-3, 2, 0}, {-1, 2.5f, 1e-6f}), true},
      {box({0, 1, 0}, {1, 1, 1}), false},  // max.y = min.y
      {box({0, 0, 0}, {1, 1, -1}), false},
      {box({0, 0, nan}, {1, 1, 1}), false},
      {box({0, 0, 0}, {nan, 1, 1}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate_root_bound(c.bound).has_value(), c.valid)
        << c.bound.min.transpose() << " " << c.bound.max.transpose();
    EXPECT_EQ(leaf_bound(c.bound, 2, MortonKey::root()).has_value(), c.valid);
    const auto tree = MortonOctree<int>::from_leaves(c.bound, 22, {{MortonKey::root(), 0}});
    if (!c.valid) {
      EXPECT_EQ(tree.error(), MortonOctreeError(DegenerateRootBound{}));
      EXPECT_EQ(validate_root_bound(c.bound).error(), MortonOctreeError(DegenerateRootBound{}));
      EXPECT_EQ(leaf_bound(c.bound, 2, MortonKey::root()).error(), MortonOctreeError(DegenerateRootBound{}));
    }
  }
}

TEST(PointToMortonCode, QuantisesInsideTheClosedBox) {
  const Aabb3 bound = box({-1, 0, 2}, {3, 1, 2.5f});
  const float above_max_x = std::nextafter(3.0f, 4.0f);
  const float below_min_z = std::nextafter(2.0f, 0.0f);
  struct Case {
    std::uint8_t depth;
    Eigen::Vector3f point;
    std::optional<std::uint64_t> code;
  };
  const Case cases[] = {
      {3, bound.min, 0},
      {3, bound.max, 511},  // the maximum corner falls into the last cell (7, 7, 7)
      {1, {2, 0.25f, 2.4f}, 5},  // upper x, lower y, upper z
      {2, {1, 0.5f, 2.0f}, 6 * 8 + 0},  // (2, 2, 0): level 1 (1, 1, 0), level 0 (0, 0, 0)
      {0, {0, 0.5f, 2.2f}, 0},
      {21, bound.max, (std::uint64_t{1} << 63) - 1},
      {3, {above_max_x, 1, 2.5f}, std::nullopt},
      {3, {3, 1, below_min_z}, std::nullopt},
      {3, {nan, 0.5f, 2.2f}, std::nullopt},
      {22, {0, 0.5f, 2.2f}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(point_to_morton_code(bound, c.depth, c.point), c.code) << c.point.transpose() << " @" << int(c.depth);
  }
}

TEST(MortonLeafBound, SplitsTheRootExtentByPowersOfTwo) {
  const Aabb3 bound = box({-1, 0, 2}, {3, 1, 2.5f});
  struct Case {
    MortonKey key;
    Aabb3 expected;
  };
  const Case cases[] = {
      {MortonKey::root(), box(bound.min, (bound.max - bound.min) + bound.min)},
      {{7, 1}, box({1, 0.5f, 2.25f}, {3, 1, 2.5f})},
      {{0, 1}, box({-1, 0, 2}, {1, 0.5f, 2.25f})},
      {{5 * 8 + 3, 2}, box({1, 0.25f, 2.375f}, {2, 0.5f, 2.5f})},  // grid (2, 1, 3) at depth 2
  };
  for (const auto& c : cases) {
    const auto leaf = leaf_bound(bound, 3, c.key);
    ASSERT_TRUE(leaf) << c.key.debug();
    EXPECT_EQ(*leaf, c.expected) << c.key.debug() << ": " << leaf->min.transpose() << " / " << leaf->max.transpose();
  }
  EXPECT_EQ(leaf_bound(bound, 0, {0, 1}).error(), MortonOctreeError(DepthExceedsMaxDepth{1, 0}));
  EXPECT_EQ(leaf_bound(bound, 1, {8, 1}).error(), MortonOctreeError(PrefixExceedsDepth{8, 1}));
  EXPECT_EQ(leaf_bound(bound, 22, {0, 0}).error(), MortonOctreeError(MaxDepthTooLarge{22}));
}

TEST(MortonFromLeaves, TheRootAloneIsAnOctreeAtEveryMaxDepth) {
  for (std::uint8_t max_depth = 0; max_depth <= key::MAX_DEPTH; ++max_depth) {
    const auto tree = MortonOctree<int>::from_leaves(unit, max_depth, {{MortonKey::root(), 42}});
    ASSERT_TRUE(tree) << int(max_depth) << ": " << tree.error().message();
    EXPECT_EQ(tree->max_depth(), max_depth);
    ASSERT_EQ(tree->leaves().size(), 1u);
    EXPECT_EQ(tree->leaves()[0].value, 42);
    EXPECT_EQ(tree->leaf_index_of_code(MortonKey::root().range_end(max_depth) - 1), 0u);
  }
  const auto too_deep = MortonOctree<int>::from_leaves(unit, 22, {{MortonKey::root(), 0}});
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error(), MortonOctreeError(MaxDepthTooLarge{22}));
  EXPECT_EQ(too_deep.error().message(), "Morton octree max depth 22 exceeds 21");
}

TEST(MortonFromLeaves, RejectsLeavesThatDoNotTileTheRoot) {
  struct Case {
    std::string name;
    std::uint8_t max_depth;
    std::vector<MortonLeaf<int>> leaves;
    MortonOctreeError error;
  };
  const Case cases[] = {
      {"no leaves", 1, {}, EmptyLeaves{}},
      {"same key twice", 0, {{{0, 0}, 1}, {{0, 0}, 2}}, OverlappingRanges{1, 0}},
      {"child inside its parent", 1, {{{3, 1}, 2}, {{0, 0}, 1}}, OverlappingRanges{8, 3}},
      {"without child 0", 1, children_of_root({1, 2, 3, 4, 5, 6, 7}), FirstRangeDoesNotStartAtZero{1}},
      {"without child 3", 1, children_of_root({0, 1, 2, 4, 5, 6, 7}), RangeGap{3, 4}},
      {"without child 7", 1, children_of_root({0, 1, 2, 3, 4, 5, 6}), LastRangeDoesNotCoverRoot{7, 8}},
      {"prefix too wide", 1, {{{8, 1}, 0}}, PrefixExceedsDepth{8, 1}},
      {"leaf deeper than the tree", 1, {{{0, 0}, 0}, {{0, 2}, 0}}, DepthExceedsMaxDepth{2, 1}},
      // Keys are checked in the given order, before any range comparison.
      {"first bad key wins", 2, {{{0, 3}, 0}, {{64, 2}, 0}}, DepthExceedsMaxDepth{3, 2}},
  };
  for (const auto& c : cases) {
    const auto tree = MortonOctree<int>::from_leaves(unit, c.max_depth, c.leaves);
    ASSERT_FALSE(tree) << c.name;
    EXPECT_EQ(tree.error(), c.error) << c.name << ": " << tree.error().debug();
  }
  EXPECT_EQ(MortonOctree<int>::from_leaves(unit, 1, children_of_root({0, 1, 2, 3, 4, 5, 6})).error().message(),
            "last Morton leaf range ends at 7, expected full domain end 8");
}

TEST(MortonFromLeaves, SortsLeavesAlongTheMortonCurve) {
  auto reversed = children_of_root({7, 6, 5, 4, 3, 2, 1, 0});
  const auto tree = MortonOctree<int>::from_leaves(unit, 1, reversed);
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->leaves().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(tree->leaves()[i].key, (MortonKey{i, 1}));
    EXPECT_EQ(tree->leaves()[i].key.range_start(1), i);
    EXPECT_EQ(tree->leaves()[i].value, int(i));
  }
  EXPECT_EQ(tree->leaves()[7].key.range_end(1), 8u);

  // Mixed depths: child 2 of the root refined once more, given in scrambled order.
  std::vector<MortonLeaf<int>> mixed = children_of_root({0, 1, 3, 4, 5, 6, 7});
  for (int o = 7; o >= 0; --o) mixed.push_back({MortonKey{std::uint64_t(16 + o), 2}, 100 + o});
  std::shuffle(mixed.begin(), mixed.end(), std::mt19937(3));
  const auto deep = MortonOctree<int>::from_leaves(unit, 4, mixed);
  ASSERT_TRUE(deep) << deep.error().message();
  EXPECT_EQ(deep->leaves().size(), 15u);
  EXPECT_EQ(deep->leaves()[2].key, (MortonKey{16, 2}));
  EXPECT_EQ(deep->leaves()[10].key, (MortonKey{3, 1}));
}

TEST(MortonOctree, EveryPointOfTheBoxLiesInTheLeafFoundForIt) {
  const Aabb3 bound = box({-2, 0, 1}, {2, 0.5f, 4});
  std::vector<MortonLeaf<int>> leaves = children_of_root({1, 2, 3, 4, 5, 6, 7});
  for (int o = 0; o < 8; ++o) {
    if (o == 6) continue;
    leaves.push_back({MortonKey{std::uint64_t(o), 2}, 0});
  }
  for (int o = 0; o < 8; ++o) leaves.push_back({MortonKey{std::uint64_t(6 * 8 + o), 3}, 0});
  const auto tree = MortonOctree<int>::from_leaves(bound, 3, leaves);
  ASSERT_TRUE(tree) << tree.error().message();

  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0, 1);
  for (int i = 0; i < 2000; ++i) {
    const Eigen::Vector3f t(u(rng), u(rng), u(rng));
    const Eigen::Vector3f point = bound.min + (bound.max - bound.min).cwiseProduct(t);
    const auto index = tree->leaf_index_of_point(point);
    ASSERT_TRUE(index);
    const auto cell = leaf_bound(bound, 3, tree->leaves()[*index].key);
    ASSERT_TRUE(cell);
    EXPECT_TRUE((cell->min.array() <= point.array()).all() && (point.array() <= cell->max.array()).all())
        << point.transpose() << " not in " << tree->leaves()[*index].key.debug();
  }
  EXPECT_EQ(tree->leaf_index_of_point(bound.max + Eigen::Vector3f(0, 1, 0)), std::nullopt);
  EXPECT_EQ(tree->leaf_index_of_code(512), std::nullopt);
  EXPECT_EQ(tree->leaf_index_of_code(0), 0u);
}

}  // namespace
}  // namespace morton_octree::octree
