/*
 * Tests the octree builder: splitting leaves, finding neighbours across faces and balancing depth
 * differences. Most tests grow a tree from a single root over the unit cube, using split_key to
 * refine chosen leaves. Values equal keys throughout, so a value attached to the wrong leaf shows
 * up. Balancing tests pass a callback that does the splits and, where useful, records them. Where
 * build() is called, it comes last, as it consumes the builder.
 */
#include "morton_octree/builder.hpp"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "octree_testing.hpp"
#include "tarven_utils/fault.hpp"

namespace morton_octree::builder {
namespace {

using namespace error;
using testing::max_face_level_difference;

// Each leaf stores its own key, so tests see which callback call made which value.
using Builder = MortonOctreeBuilder<MortonKey>;
using SplitResult = std::expected<std::array<std::size_t, 8>, std::string>;

const Aabb3 unit{Eigen::Vector3f(0, 0, 0), Eigen::Vector3f(1, 1, 1)};

// Passed as the value callback of split_leaf_with, it gives each new child its own key as value.
MortonKey own_key(const MortonKey& key) { return key; }

// Dereferences without a check, so max_depth must be one that with_root accepts, at most 21.
Builder root_builder(std::uint8_t max_depth) { return *Builder::with_root(unit, max_depth, MortonKey::root()); }

void split_key(Builder& builder, MortonKey key) {
  // Looks the leaf up by key each time because earlier splits shift indices. The key must be a
  // current leaf, so parents have to be split before their children.
  const auto index = builder.find_leaf(key);
  ASSERT_TRUE(index) << index.error().message();
  ASSERT_TRUE(builder.split_leaf_with(*index, own_key));
}

std::vector<MortonKey> keys_of(const Builder& builder) {
  std::vector<MortonKey> keys;
  for (const auto& leaf : builder.leaves()) keys.push_back(leaf.key);
  return keys;
}

/// Splits through `split_leaf_with` and records the key of every leaf it splits.
struct RecordingSplit {
  // Points at the test's own vector, which lets the const call operator append and keeps the
  // record available after the pass.
  std::vector<MortonKey>* split_keys;
  SplitResult operator()(Builder& builder, std::size_t index) const {
    // Recorded before the split, since afterwards this index holds the first child instead.
    split_keys->push_back(builder.leaf(index).key);
    auto children = builder.split_leaf_with(index, own_key);
    // The callback's error type is a string, so the builder's error is turned into its message
    // here.
    if (!children) return std::unexpected(children.error().message());
    return *children;
  }
};

TEST(MortonSplitLeaf, ReplacesTheLeafByItsChildrenInPlace) {
  Builder builder = root_builder(1);
  // The root is the only leaf, so its children take indices 0 to 7.
  const auto children = builder.split_leaf_with(0, own_key);
  ASSERT_TRUE(children);
  EXPECT_EQ(*children, (std::array<std::size_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(builder.leaves().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(builder.leaf(i).key, (MortonKey{i, 1}));
    EXPECT_EQ(builder.leaf(i).value, builder.leaf(i).key);
  }

  // Leaf 5 is now at depth 1, the maximum of this tree, so it must refuse to split.
  const auto at_max = builder.split_leaf_with(5, own_key);
  ASSERT_FALSE(at_max);
  EXPECT_EQ(at_max.error(), MortonOctreeError(CannotSplitMaxDepth{{5, 1}, 1}));
  const auto past_end = builder.split_leaf_with(8, own_key);
  ASSERT_FALSE(past_end);
  EXPECT_EQ(past_end.error(), MortonOctreeError(LeafIndexOutOfBounds{8, 8}));
  // Neither refused split may have changed the list.
  EXPECT_EQ(builder.leaves().size(), 8u);
  EXPECT_THROW(builder.leaf(8), tarven_utils::Fault);
  // With max depth 0 even the root is already as deep as allowed.
  EXPECT_EQ(root_builder(0).split_leaf_with(0, own_key).error(),
            MortonOctreeError(CannotSplitMaxDepth{MortonKey::root(), 0}));
}

TEST(MortonSplitLeaf, LaterLeavesMoveUpBySeven) {
  for (std::size_t i = 0; i < 8; ++i) {
    // A fresh tree for each i, so each of the eight positions is split from the same starting
    // list.
    Builder builder = root_builder(3);
    split_key(builder, MortonKey::root());
    const std::vector<MortonKey> before = keys_of(builder);
    const auto children = builder.split_leaf_with(i, own_key);
    ASSERT_TRUE(children);
    EXPECT_EQ((*children)[0], i);
    EXPECT_EQ((*children)[7], i + 7);
    // Eight children replace one leaf: 8 - 1 + 8 = 15.
    ASSERT_EQ(builder.leaves().size(), 15u);
    for (std::size_t j = 0; j < i; ++j) EXPECT_EQ(builder.leaf(j).key, before[j]);
    for (std::size_t o = 0; o < 8; ++o) EXPECT_EQ(builder.leaf(i + o).key, *before[i].child(std::uint8_t(o)));
    // For i = 2, the old leaf 3 is now at index 10, after the children at 2 to 9.
    for (std::size_t j = i + 1; j < 8; ++j) EXPECT_EQ(builder.leaf(j + 7).key, before[j]);
    EXPECT_TRUE(std::move(builder).build());
  }
}

TEST(MortonBuilder, StartsFromValidLeavesOnly) {
  EXPECT_EQ(Builder::with_root(Aabb3{}, 2, MortonKey::root()).error(), MortonOctreeError(DegenerateRootBound{}));
  EXPECT_EQ(Builder::with_root(unit, 22, MortonKey::root()).error(), MortonOctreeError(MaxDepthTooLarge{22}));
  // At max depth 1 these three leaves cover codes 0 to 2, so coverage ends at 3 instead of 8.
  EXPECT_EQ(Builder::create(unit, 1, {{{0, 1}, {}}, {{1, 1}, {}}, {{2, 1}, {}}}).error(),
            MortonOctreeError(LastRangeDoesNotCoverRoot{3, 8}));

  const Builder builder = root_builder(2);
  EXPECT_EQ(builder.find_leaf(MortonKey::root()), 0u);
  EXPECT_EQ(builder.find_leaf({0, 1}).error(), MortonOctreeError(LeafKeyNotFound{{0, 1}}));
  // Depth 5 is beyond this tree's max depth of 2, yet the lookup reports a missing leaf, not a
  // depth error.
  EXPECT_EQ(builder.find_leaf({0, 5}).error(), MortonOctreeError(LeafKeyNotFound{{0, 5}}));
}

TEST(MortonGridAabb, CoversTheKeyInFinestLevelUnits) {
  struct Case {
    MortonKey key;
    std::uint8_t max_depth;
    GridAabb box;
  };
  // Prefix 7 at depth 1 is cell (1, 1, 1), scaled by 4 for max depth 3. Prefix 43 at depth 2 is
  // cell (2, 1, 3) and already at the finest level, so its box has side 1.
  const Case cases[] = {
      {MortonKey::root(), 3, {{0, 0, 0}, {8, 8, 8}}},
      {{7, 1}, 3, {{4, 4, 4}, {8, 8, 8}}},
      {{5 * 8 + 3, 2}, 2, {{2, 1, 3}, {3, 2, 4}}},
      {MortonKey::root(), 21, {{0, 0, 0}, {1u << 21, 1u << 21, 1u << 21}}},
  };
  for (const auto& c : cases) EXPECT_EQ(grid_aabb(c.key, c.max_depth), c.box) << c.key.debug();
  // Depth 1 has room for three bits and prefix 8 needs four.
  EXPECT_EQ(grid_aabb({8, 1}, 3).error(), MortonOctreeError(PrefixExceedsDepth{8, 1}));
}

TEST(MortonFaceNeighbor, BoxesMustShareAFacePatchNotJustAnEdge) {
  struct Case {
    GridAabb a, b;
    std::size_t axis;
    bool positive;
    bool neighbor;
  };
  const GridAabb big{{0, 0, 0}, {2, 2, 2}};
  // The flag gives the side of a on which b must lie. Swapping the boxes therefore needs the
  // opposite flag, as the fifth case does with the first pair.
  const Case cases[] = {
      {big, {{2, 1, 0}, {3, 2, 1}}, 0, true, true},
      {big, {{2, 2, 0}, {3, 3, 1}}, 0, true, false},  // shares an edge only
      {big, {{2, 2, 2}, {3, 3, 3}}, 0, true, false},  // shares a corner only
      {big, {{2, 1, 0}, {3, 2, 1}}, 0, false, false},  // wrong side
      {{{2, 1, 0}, {3, 2, 1}}, big, 0, false, true},
      {big, {{0, 0, 2}, {4, 4, 6}}, 2, true, true},  // a larger box across the face
      {big, {{3, 1, 0}, {4, 2, 1}}, 0, true, false},  // a gap
      {big, {{1, 2, 1}, {2, 3, 2}}, 1, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_face_neighbor(c.a, c.b, c.axis, c.positive), c.neighbor)
        << "axis " << c.axis << " positive " << c.positive;
  }
  // Only axes 0 to 2 exist, and a wrong axis is a fault instead of a false result.
  EXPECT_THROW(is_face_neighbor(big, big, 3, true), tarven_utils::Fault);
}

TEST(MortonFaceNeighbors, VisitsCoarseLeavesOnceAndFineLeavesTouchingTheFace) {
  // After both splits the leaves are the eight depth 2 children of (0, 1), followed by (1, 1) to
  // (7, 1), 15 in all.
  Builder builder = root_builder(2);
  split_key(builder, MortonKey::root());
  split_key(builder, {0, 1});

  struct Case {
    MortonKey cell;
    std::size_t axis;
    FaceSide side;
    std::vector<MortonKey> visited;
  };
  // Expected keys are listed in leaf order, because the comparison below is between vectors.
  // Octant bits are x = 4, y = 2 and z = 1, so the upper-z children of (0, 1) are 1, 3, 5 and 7.
  const Case cases[] = {
      // (4, 1) is the upper-x half next to the refined (0, 1): its face meets (0, 1)'s upper-x children.
      {{4, 1}, 0, FaceSide::Negative, {{4, 2}, {5, 2}, {6, 2}, {7, 2}}},
      {{1, 1}, 2, FaceSide::Negative, {{1, 2}, {3, 2}, {5, 2}, {7, 2}}},
      // From a fine leaf the coarse neighbour across the face is visited once.
      {{4, 2}, 0, FaceSide::Positive, {{4, 1}}},
      {{7, 2}, 1, FaceSide::Positive, {{2, 1}}},
      {{6, 2}, 2, FaceSide::Positive, {{7, 2}}},
  };
  for (const auto& c : cases) {
    const GridAabb box = *grid_aabb(c.cell, 2);
    GridCoord neighbor = *key::grid_coord_from_key(c.cell.prefix, c.cell.depth, 2);
    // Steps to the adjacent cell of the same depth. Coordinates are unsigned, so each case is
    // chosen to stay inside the grid: (4, 1) lies at x = 1 and moves to 0.
    neighbor[c.axis] = c.side == FaceSide::Positive ? neighbor[c.axis] + 1 : neighbor[c.axis] - 1;
    std::vector<MortonKey> visited;
    const auto record = [&](std::size_t i) { visited.push_back(builder.leaf(i).key); };
    const auto ok = builder.for_each_face_neighbor_in_range(box, neighbor, c.cell.depth, c.axis, c.side, record);
    ASSERT_TRUE(ok);
    EXPECT_EQ(visited, c.visited) << c.cell.debug();
  }
  // Cell (4, 1) is at the upper x boundary. Its neighbour would be x = 2 in a grid two cells wide,
  // and the error carries that coordinate.
  const auto outside = builder.for_each_face_neighbor_in_range(*grid_aabb({4, 1}, 2), {2, 0, 0}, 1, 0,
                                                               FaceSide::Positive, [](std::size_t) {});
  EXPECT_EQ(outside.error(), MortonOctreeError(PrefixExceedsDepth{2, 1}));
}

TEST(MortonBalanceWorklist, KeepsEachKeyOnceWhileQueued) {
  BalanceWorklist worklist;
  worklist.push({1, 1});
  worklist.push({2, 1});
  // Already queued, so this push adds nothing and the key keeps its place.
  worklist.push({1, 1});
  EXPECT_EQ(worklist.pop(), (MortonKey{1, 1}));
  // Once popped, a key may be queued again and goes to the back, behind (2, 1). The repeated push
  // of (2, 1) is dropped.
  worklist.push({1, 1});
  worklist.push({2, 1});
  EXPECT_EQ(worklist.pop(), (MortonKey{2, 1}));
  EXPECT_EQ(worklist.pop(), (MortonKey{1, 1}));
  EXPECT_EQ(worklist.pop(), std::nullopt);
}

TEST(MortonBalance, SplitsOnlyTheCoarseLeavesAcrossAFaceFromTheDeepCorner) {
  Builder builder = root_builder(3);
  split_key(builder, MortonKey::root());
  split_key(builder, {0, 1});
  // The depth 3 children of (7, 2) sit at the inner corner of (0, 1) and touch the depth 1 leaves
  // (1, 1), (2, 1) and (4, 1) across faces, two levels apart.
  split_key(builder, {7, 2});

  std::vector<MortonKey> split_keys;
  const auto balanced = builder.balance_face_neighbors_with(1, RecordingSplit{&split_keys});
  ASSERT_TRUE(balanced);
  EXPECT_EQ(split_keys, (std::vector<MortonKey>{{1, 1}, {2, 1}, {4, 1}}));
  // These leaves meet the deep cell only along an edge or at a corner, and they are one level from
  // the newly split leaves, so none needs splitting.
  for (std::uint64_t untouched : {3, 5, 6, 7}) EXPECT_TRUE(builder.find_leaf({untouched, 1})) << untouched;
  EXPECT_EQ(max_face_level_difference(builder.leaves(), 3), 1);
  for (const auto& leaf : builder.leaves()) EXPECT_EQ(leaf.value, leaf.key);
  EXPECT_TRUE(std::move(builder).build());
}

TEST(MortonBalance, LevelDifferenceZeroForcesEveryLeafToTheDeepestDepth) {
  Builder builder = root_builder(3);
  split_key(builder, MortonKey::root());
  split_key(builder, {3, 1});
  // Prefix 29 at depth 2 is child 5 of (3, 1), and splitting it brings one spot to depth 3.
  split_key(builder, {3 * 8 + 5, 2});
  std::vector<MortonKey> split_keys;
  ASSERT_TRUE(builder.balance_face_neighbors_with(0, RecordingSplit{&split_keys}));
  // With no difference allowed, depth 3 spreads from face to face across the whole cube: 8 * 8 * 8
  // = 512 leaves. In a uniform tree, index and prefix coincide.
  ASSERT_EQ(builder.leaves().size(), 512u);
  for (std::size_t i = 0; i < 512; ++i) EXPECT_EQ(builder.leaf(i).key, (MortonKey{i, 3}));
}

TEST(MortonBalance, LeavesBalancedTreesAlone) {
  struct Case {
    std::string name;
    std::uint8_t max_depth;
    std::vector<MortonKey> splits;
    std::uint8_t k;
  };
  // The root comes first because its children can be split only once they are leaves. All nine
  // splits give 64 leaves of depth 2, with max depth 3 leaving room for a wrong split to show.
  std::vector<MortonKey> uniform{MortonKey::root()};
  for (std::uint64_t o = 0; o < 8; ++o) uniform.push_back({o, 1});
  // In the last two cases depth 3 leaves face depth 1 leaves. A k of 2 allows exactly that
  // difference, and 255, the largest value of the type, exceeds any possible one.
  const Case cases[] = {
      {"root only", 1, {}, 1},  // touches the domain boundary on all six sides
      {"root at max depth 0", 0, {}, 0},
      {"uniform depth 2", 3, uniform, 0},
      {"one level apart", 3, {MortonKey::root(), {6, 1}}, 1},
      {"two levels apart with k = 2", 3, {MortonKey::root(), {0, 1}, {7, 2}}, 2},
      {"max depth leaves next to coarse ones with k = 255", 3, {MortonKey::root(), {0, 1}, {7, 2}}, 255},
  };
  for (const auto& c : cases) {
    Builder builder = root_builder(c.max_depth);
    for (const auto& key : c.splits) split_key(builder, key);
    const std::vector<MortonKey> before = keys_of(builder);
    std::vector<MortonKey> split_keys;
    EXPECT_TRUE(builder.balance_face_neighbors_with(c.k, RecordingSplit{&split_keys})) << c.name;
    EXPECT_TRUE(split_keys.empty()) << c.name;
    EXPECT_EQ(keys_of(builder), before) << c.name;
  }
}

TEST(MortonBalance, RandomRefinementsEndBalanced) {
  struct Case {
    std::uint8_t max_depth;
    std::uint8_t k;
    unsigned seed;
  };
  // Seeds are fixed so that a failing case can be run again.
  const Case cases[] = {{4, 1, 1}, {5, 1, 2}, {5, 2, 3}, {4, 0, 4}, {6, 1, 5}};
  for (const auto& c : cases) {
    Builder builder = root_builder(c.max_depth);
    std::mt19937 rng(c.seed);
    // Refine towards random points, as surface refinement does.
    for (int i = 0; i < 6; ++i) {
      std::uniform_real_distribution<float> u(0, 1);
      const Eigen::Vector3f target(u(rng), u(rng), u(rng));
      // Each round splits the leaf holding the target and goes one level deeper, ending when that
      // leaf is at max depth. The index is searched anew because a split changes the list.
      for (;;) {
        const auto code = octree::point_to_morton_code(unit, c.max_depth, target);
        ASSERT_TRUE(code);
        // Leaves tile the code range without gaps, so the last one starting at or before the code
        // is the one that contains it.
        const std::size_t index = octree::last_leaf_starting_at_or_before(
            builder.leaves(), c.max_depth, *code, [](const MortonLeaf<MortonKey>& leaf) { return leaf.key; });
        if (builder.leaf(index).key.depth == c.max_depth) break;
        ASSERT_TRUE(builder.split_leaf_with(index, own_key));
      }
    }
    const std::vector<MortonKey> before = keys_of(builder);
    std::vector<MortonKey> split_keys;
    ASSERT_TRUE(builder.balance_face_neighbors_with(c.k, RecordingSplit{&split_keys}));
    EXPECT_LE(max_face_level_difference(builder.leaves(), c.max_depth), c.k) << int(c.max_depth) << " " << int(c.k);
    // Balancing only refines: every leaf from before is now a leaf or an ancestor of leaves.
    for (const auto& key : before) {
      const auto index = builder.find_leaf(key);
      const bool refined = std::find(split_keys.begin(), split_keys.end(), key) != split_keys.end();
      // Exactly one must hold: the key is still a leaf, or the callback recorded its split.
      EXPECT_NE(index.has_value(), refined) << key.debug();
    }
    for (const auto& leaf : builder.leaves()) EXPECT_EQ(leaf.value, leaf.key);
    const auto tree = std::move(builder).build();
    ASSERT_TRUE(tree) << tree.error().message();
  }
}

TEST(MortonBalance, CallbackErrorsStopThePassUnchanged) {
  // The same tree as in the deep corner test, so the pass has three leaves to split and must call
  // back. It starts with 1 + 3 * 7 = 22 leaves.
  Builder builder = root_builder(3);
  split_key(builder, MortonKey::root());
  split_key(builder, {0, 1});
  split_key(builder, {7, 2});
  const std::size_t before = builder.leaves().size();

  int calls = 0;
  const auto failed = builder.balance_face_neighbors_with(1, [&](Builder&, std::size_t) -> SplitResult {
    ++calls;
    return std::unexpected(std::string("no room"));
  });
  ASSERT_FALSE(failed);
  // The error is a variant: index 1 carries the callback's string, index 0 an error of the builder
  // itself.
  ASSERT_EQ(failed.error().index(), 1u);
  EXPECT_EQ(std::get<1>(failed.error()), "no room");
  // One call shows that the pass stops at the first failure.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(builder.leaves().size(), before);

  // A callback that reports children beyond the list is caught by the pass itself.
  const auto bad_index = builder.balance_face_neighbors_with(1, [](Builder& b, std::size_t i) -> SplitResult {
    if (!b.split_leaf_with(i, own_key)) return std::unexpected(std::string("split failed"));
    return std::array<std::size_t, 8>{i, i + 1, i + 2, i + 3, i + 4, i + 5, i + 6, 1000};
  });
  ASSERT_FALSE(bad_index);
  ASSERT_EQ(bad_index.error().index(), 0u);
  // The callback really split a leaf before returning the bad index, so the reported length is
  // seven more than before.
  EXPECT_EQ(std::get<0>(bad_index.error()), MortonOctreeError(LeafIndexOutOfBounds{1000, before + 7}));

  // A callback that does not split would keep the pass examining the same leaf.
  const auto no_split = [](Builder&, std::size_t i) -> SplitResult {
    return std::array<std::size_t, 8>{i, i, i, i, i, i, i, i};
  };
  // Only one of the three coarse leaves was split above, so the tree is still unbalanced and the
  // callback is reached.
  EXPECT_THROW(builder.balance_face_neighbors_with(1, no_split), tarven_utils::Fault);
}

}  // namespace
}  // namespace morton_octree::builder
