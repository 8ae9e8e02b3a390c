/*
 * Defines the failures of the key, octree and builder code as small value types, each carrying the
 * numbers or key needed to explain it, and joins them into one variant that travels as the error
 * side of std::expected. The include cycle with key.hpp works in either order: that header only
 * forward-declares the variant and includes this one at its end, after MortonKey is complete.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "morton_octree/key.hpp"

namespace morton_octree::error {

using key::MortonKey;

// At 3 bits per level, depth 22 would need 66 bits and overflow the 64-bit prefix.
struct MaxDepthTooLarge {
  std::uint8_t max_depth = 0;
  friend bool operator==(const MaxDepthTooLarge&, const MaxDepthTooLarge&) = default;
};
struct DepthExceedsMaxDepth {
  std::uint8_t depth = 0;
  std::uint8_t max_depth = 0;
  friend bool operator==(const DepthExceedsMaxDepth&, const DepthExceedsMaxDepth&) = default;
};
// For coordinates rather than a key, prefix holds the largest coordinate, not a Morton code.
struct PrefixExceedsDepth {
  std::uint64_t prefix = 0;
  std::uint8_t depth = 0;
  friend bool operator==(const PrefixExceedsDepth&, const PrefixExceedsDepth&) = default;
};
struct InvalidOctant {
  std::uint8_t octant = 0;
  friend bool operator==(const InvalidOctant&, const InvalidOctant&) = default;
};
struct DegenerateRootBound {
  friend bool operator==(const DegenerateRootBound&, const DegenerateRootBound&) = default;
};
struct EmptyLeaves {
  friend bool operator==(const EmptyLeaves&, const EmptyLeaves&) = default;
};
struct FirstRangeDoesNotStartAtZero {
  std::uint64_t start = 0;
  friend bool operator==(const FirstRangeDoesNotStartAtZero&, const FirstRangeDoesNotStartAtZero&) = default;
};
// With max_depth 2, key (0, 1) covers [0, 8), so a next leaf starting at 0 overlaps it; duplicate
// keys fail this way too.
struct OverlappingRanges {
  std::uint64_t previous_end = 0;
  std::uint64_t next_start = 0;
  friend bool operator==(const OverlappingRanges&, const OverlappingRanges&) = default;
};
struct RangeGap {
  std::uint64_t previous_end = 0;
  std::uint64_t next_start = 0;
  friend bool operator==(const RangeGap&, const RangeGap&) = default;
};
struct LastRangeDoesNotCoverRoot {
  std::uint64_t end = 0;
  std::uint64_t expected = 0;
  friend bool operator==(const LastRangeDoesNotCoverRoot&, const LastRangeDoesNotCoverRoot&) = default;
};
// An index equal to len is already out of bounds.
struct LeafIndexOutOfBounds {
  std::size_t index = 0;
  std::size_t len = 0;
  friend bool operator==(const LeafIndexOutOfBounds&, const LeafIndexOutOfBounds&) = default;
};
struct CannotSplitMaxDepth {
  MortonKey key;
  std::uint8_t max_depth = 0;
  friend bool operator==(const CannotSplitMaxDepth&, const CannotSplitMaxDepth&) = default;
};
// Also returned by find_leaf for a key that is invalid for the tree's max_depth.
struct LeafKeyNotFound {
  MortonKey key;
  friend bool operator==(const LeafKeyNotFound&, const LeafKeyNotFound&) = default;
};

/// Every failure of keys, octrees and the octree builder.
struct MortonOctreeError
    : std::variant<MaxDepthTooLarge, DepthExceedsMaxDepth, PrefixExceedsDepth, InvalidOctant, DegenerateRootBound,
                   EmptyLeaves, FirstRangeDoesNotStartAtZero, OverlappingRanges, RangeGap, LastRangeDoesNotCoverRoot,
                   LeafIndexOutOfBounds, CannotSplitMaxDepth, LeafKeyNotFound> {
  using variant::variant;

  /// The display text, e.g. "Morton octree max depth 22 exceeds 21".
  std::string message() const;
  /// The variant name with its fields, e.g. "MaxDepthTooLarge { max_depth: 22 }" or "InvalidOctant(9)".
  std::string debug() const;

  friend bool operator==(const MortonOctreeError& a, const MortonOctreeError& b) {
    // The casts select the variant's own comparison; a plain a == b would call this operator again
    // without end.
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
};

}  // namespace morton_octree::error
