/*
 * Tests Morton encoding and decoding, key validation, the parent and child steps, and the text of
 * errors. Fixed tables pin bit order and limits, and random coordinates check that encoding and
 * decoding undo each other. Error cases compare the payload as well as the kind, because the
 * numbers show which check fired. The last test fixes both text forms of the error variant.
 */
#include "morton_octree/key.hpp"

#include <random>
#include <unordered_set>

#include <gtest/gtest.h>

#include "octree_testing.hpp"

namespace morton_octree::key {
namespace {

using namespace error;

TEST(MortonCode, InterleavesGridBitsFromTheCoarsestLevel) {
  struct Case {
    std::uint32_t x, y, z;
    std::uint8_t depth;
    std::uint64_t code;
  };
  // Each octant is 4x + 2y + z. With x = 3 at depth 2 both levels have the x bit set, giving 4 * 8
  // + 4 = 36. The last case sets all 63 usable bits.
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {1, 0, 0, 1, 4},
      {0, 1, 0, 1, 2},
      {0, 0, 1, 1, 1},
      {3, 0, 0, 2, 4 * 8 + 4},
      {2, 1, 3, 2, 5 * 8 + 3},  // level 1: (1, 0, 1); level 0: (0, 1, 1)
      {(1u << 21) - 1, (1u << 21) - 1, (1u << 21) - 1, 21, (std::uint64_t{1} << 63) - 1},
  };
  for (const auto& c : cases) {
    const auto code = morton_code_from_grid(c.x, c.y, c.z, c.depth);
    ASSERT_TRUE(code) << c.x << " " << c.y << " " << c.z << " " << int(c.depth);
    EXPECT_EQ(*code, c.code);
    // Decodes the expected code, not the computed one, so the decoder is checked independently of
    // the encoder.
    const auto coord = grid_coord_from_key(c.code, c.depth, MAX_DEPTH);
    ASSERT_TRUE(coord);
    EXPECT_EQ(*coord, (GridCoord{c.x, c.y, c.z}));
  }
}

TEST(MortonCode, RejectsTooDeepLevelsAndCoordinatesOutsideTheGrid) {
  struct Case {
    std::uint32_t x, y, z;
    std::uint8_t depth;
    MortonOctreeError error;
  };
  // The payload is the largest coordinate, so (1, 5, 3) reports 5. At depth 0 only the origin
  // exists, and at depth 21 the first value outside is 1 << 21. Depths above 21 are rejected even
  // for the origin.
  const Case cases[] = {
      {0, 0, 0, 22, MaxDepthTooLarge{22}},
      {0, 0, 0, 255, MaxDepthTooLarge{255}},
      {2, 0, 0, 1, PrefixExceedsDepth{2, 1}},
      {1, 5, 3, 2, PrefixExceedsDepth{5, 2}},
      {0, 0, 1, 0, PrefixExceedsDepth{1, 0}},
      {0, 1u << 21, 0, 21, PrefixExceedsDepth{1u << 21, 21}},
  };
  for (const auto& c : cases) {
    const auto code = morton_code_from_grid(c.x, c.y, c.z, c.depth);
    ASSERT_FALSE(code) << c.error.debug();
    EXPECT_EQ(code.error(), c.error) << code.error().debug();
  }
}

TEST(MortonCode, GridCoordinatesRoundTripAtEveryDepth) {
  std::mt19937 rng(7);
  for (std::uint8_t depth = 0; depth <= MAX_DEPTH; ++depth) {
    // At depth 0 the interval shrinks to 0 to 0, leaving only the root cell.
    std::uniform_int_distribution<std::uint32_t> coordinate(0, (1u << depth) - 1);
    for (int i = 0; i < 50; ++i) {
      const GridCoord c{coordinate(rng), coordinate(rng), coordinate(rng)};
      const auto key = key_from_grid_coord(c, depth, MAX_DEPTH);
      ASSERT_TRUE(key);
      EXPECT_EQ(key->depth, depth);
      EXPECT_EQ(grid_coord_from_key(key->prefix, depth, MAX_DEPTH), c);
    }
  }
  // A hand-checked case beside the round trips, which would also pass if both directions swapped
  // axes alike: prefix 6 is binary 110, so x and y are 1 and z is 0.
  EXPECT_EQ(grid_coord_from_key(6, 1, 1), (GridCoord{1, 1, 0}));
}

TEST(MortonKey, ChecksMaxDepthThenDepthThenPrefix) {
  struct Case {
    std::uint64_t prefix;
    std::uint8_t depth, max_depth;
    MortonOctreeError error;
    const char* message;
  };
  // The last row breaks both the max depth and the depth rule, and must report max depth. In the
  // third row prefix 8 would fit depth 2, so only the depth is at fault.
  const Case cases[] = {
      {8, 1, 1, PrefixExceedsDepth{8, 1}, "Morton prefix 0b1000 does not fit depth 1"},
      {1, 0, 3, PrefixExceedsDepth{1, 0}, "Morton prefix 0b1 does not fit depth 0"},
      {8, 2, 1, DepthExceedsMaxDepth{2, 1}, "Morton key depth 2 exceeds max depth 1"},
      {8, 30, 22, MaxDepthTooLarge{22}, "Morton octree max depth 22 exceeds 21"},
  };
  for (const auto& c : cases) {
    const auto key = MortonKey::create(c.prefix, c.depth, c.max_depth);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error(), c.error) << key.error().debug();
    EXPECT_EQ(key.error().message(), c.message);
    EXPECT_EQ(grid_coord_from_key(c.prefix, c.depth, c.max_depth).error(), c.error);
    // The origin always fits, so success depends on the depths alone and the first two rows
    // succeed. Only success is compared, since for the last row this function reports 30 where
    // create reports 22.
    EXPECT_EQ(key_from_grid_coord({0, 0, 0}, c.depth, c.max_depth).has_value(),
              c.depth <= MAX_DEPTH && c.depth <= c.max_depth && c.max_depth <= MAX_DEPTH);
  }
  EXPECT_EQ(MortonKey::create(7, 1, 1), (MortonKey{7, 1}));
  // The largest prefix at the deepest level, 63 one bits, must be accepted.
  EXPECT_EQ(MortonKey::create((std::uint64_t{1} << 63) - 1, 21, 21), (MortonKey{(std::uint64_t{1} << 63) - 1, 21}));
}

TEST(MortonKey, ChildrenAndParents) {
  EXPECT_EQ(MortonKey::root(), (MortonKey{0, 0}));
  // Child 3 of prefix 5 is 5 * 8 + 3 = 43, and dropping the low three bits leads back to 5.
  EXPECT_EQ((MortonKey{5, 1}.child(3)), (MortonKey{43, 2}));
  EXPECT_EQ((MortonKey{43, 2}.parent()), (MortonKey{5, 1}));
  EXPECT_EQ(MortonKey::root().child(7), (MortonKey{7, 1}));
  EXPECT_EQ(MortonKey::root().parent(), std::nullopt);

  const auto bad_octant = MortonKey::root().child(8);
  ASSERT_FALSE(bad_octant);
  EXPECT_EQ(bad_octant.error(), MortonOctreeError(InvalidOctant{8}));
  EXPECT_EQ(bad_octant.error().debug(), "InvalidOctant(8)");
  EXPECT_EQ(bad_octant.error().message(), "Morton child octant must be in 0..8, got 8");

  // child() takes no max depth, so it is limited by the global 21.
  const auto too_deep = (MortonKey{0, 21}.child(0));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error(), MortonOctreeError(DepthExceedsMaxDepth{22, 21}));
}

TEST(MortonKey, RangesDebugFormAndHashing) {
  const MortonKey key{5, 1};
  EXPECT_EQ(key.debug(), "MortonKey { prefix: 5, depth: 1 }");
  // At max depth 3 a depth 1 cell covers 8 * 8 = 64 codes. Cell 5 therefore runs from 320 up to
  // but not including 384.
  EXPECT_EQ(key.range_start(3), 5u * 64);
  EXPECT_EQ(key.range_end(3), 6u * 64);
  // The end for the deepest tree is 2^63, which still fits an unsigned 64-bit value.
  EXPECT_EQ(MortonKey::root().range_end(21), std::uint64_t{1} << 63);

  // Same prefix at different depths are different cells.
  const std::unordered_set<MortonKey> keys{{0, 0}, {0, 1}, {0, 2}, {5, 1}, {5, 1}};
  // Five entries go in, and only the repeated (5, 1) collapses.
  EXPECT_EQ(keys.size(), 4u);
}

TEST(MortonOctreeError, MessagesAndDebugForms) {
  struct Case {
    MortonOctreeError error;
    const char* message;
    const char* debug;
  };
  // One row for each alternative that the two text functions handle, so a new alternative needs a
  // row here as well. Most rows use payloads that could really occur, such as ranges ending at 7
  // of 8.
  const Case cases[] = {
      {MaxDepthTooLarge{22}, "Morton octree max depth 22 exceeds 21", "MaxDepthTooLarge { max_depth: 22 }"},
      {DepthExceedsMaxDepth{4, 3}, "Morton key depth 4 exceeds max depth 3",
       "DepthExceedsMaxDepth { depth: 4, max_depth: 3 }"},
      {PrefixExceedsDepth{8, 1}, "Morton prefix 0b1000 does not fit depth 1",
       "PrefixExceedsDepth { prefix: 8, depth: 1 }"},
      {InvalidOctant{9}, "Morton child octant must be in 0..8, got 9", "InvalidOctant(9)"},
      {DegenerateRootBound{}, "Morton octree root bound is degenerate", "DegenerateRootBound"},
      {EmptyLeaves{}, "Morton octree must contain at least one leaf", "EmptyLeaves"},
      {FirstRangeDoesNotStartAtZero{1}, "first Morton leaf range starts at 1, expected 0",
       "FirstRangeDoesNotStartAtZero { start: 1 }"},
      {OverlappingRanges{8, 0}, "Morton leaf ranges overlap: previous end 8, next start 0",
       "OverlappingRanges { previous_end: 8, next_start: 0 }"},
      {RangeGap{3, 4}, "Morton leaf ranges have a gap: previous end 3, next start 4",
       "RangeGap { previous_end: 3, next_start: 4 }"},
      {LastRangeDoesNotCoverRoot{7, 8}, "last Morton leaf range ends at 7, expected full domain end 8",
       "LastRangeDoesNotCoverRoot { end: 7, expected: 8 }"},
      {LeafIndexOutOfBounds{3, 3}, "Morton leaf index 3 out of bounds for 3 leaves",
       "LeafIndexOutOfBounds { index: 3, len: 3 }"},
      {CannotSplitMaxDepth{{5, 1}, 1},
       "cannot split Morton leaf MortonKey { prefix: 5, depth: 1 } because it is already at max depth 1",
       "CannotSplitMaxDepth { key: MortonKey { prefix: 5, depth: 1 }, max_depth: 1 }"},
      {LeafKeyNotFound{{2, 1}}, "Morton leaf key MortonKey { prefix: 2, depth: 1 } is not a current leaf",
       "LeafKeyNotFound(MortonKey { prefix: 2, depth: 1 })"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

}  // namespace
}  // namespace morton_octree::key
