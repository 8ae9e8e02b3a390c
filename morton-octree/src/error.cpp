/*
 * Renders each alternative of the octree's error variant as text, in two forms. One is a sentence
 * for people, the other a structural dump with alternative and field names. Both dispatch through
 * std::visit over a set of lambdas, one for each alternative, and neither changes the error. The
 * exact wording is compared in key_test.cpp, so an edit here needs the matching edit there.
 */
#include "morton_octree/error.hpp"

#include <fmt/format.h>

#include "tarven_utils/overloaded.hpp"

namespace morton_octree::error {

namespace {

using tarven_utils::Overloaded;

}  // namespace

std::string MortonOctreeError::message() const {
  // std::visit has to accept each alternative and get one return type from all handlers. A new
  // alternative without a lambda therefore fails to compile, and handlers with fixed text build a
  // std::string because a bare literal would return a pointer instead.
  return std::visit(
      Overloaded{
          [](const MaxDepthTooLarge& e) {
            return fmt::format("Morton octree max depth {} exceeds {}", e.max_depth, key::MAX_DEPTH);
          },
          [](const DepthExceedsMaxDepth& e) {
            return fmt::format("Morton key depth {} exceeds max depth {}", e.depth, e.max_depth);
          },
          [](const PrefixExceedsDepth& e) {
            // Binary makes the excess bits countable: prefix 8 at depth 1 prints as 0b1000, four
            // digits where three fit. The number can also be a grid coordinate, because
            // morton_code_from_grid reports its largest coordinate through this alternative.
            return fmt::format("Morton prefix {:#b} does not fit depth {}", e.prefix, e.depth);
          },
          [](const InvalidOctant& e) { return fmt::format("Morton child octant must be in 0..8, got {}", e.octant); },
          [](const DegenerateRootBound&) { return std::string("Morton octree root bound is degenerate"); },
          [](const EmptyLeaves&) { return std::string("Morton octree must contain at least one leaf"); },
          [](const FirstRangeDoesNotStartAtZero& e) {
            return fmt::format("first Morton leaf range starts at {}, expected 0", e.start);
          },
          [](const OverlappingRanges& e) {
            // The previous end is exclusive. With max depth 1, the root followed by its child 0
            // gives previous end 8 and next start 0.
            return fmt::format("Morton leaf ranges overlap: previous end {}, next start {}", e.previous_end,
                               e.next_start);
          },
          [](const RangeGap& e) {
            return fmt::format("Morton leaf ranges have a gap: previous end {}, next start {}", e.previous_end,
                               e.next_start);
          },
          [](const LastRangeDoesNotCoverRoot& e) {
            // Both numbers are exclusive ends in finest-level codes. Leaves 0, 1 and 2 of depth 1
            // at max depth 1 end at 3, while the full domain ends at 8.
            return fmt::format("last Morton leaf range ends at {}, expected full domain end {}", e.end, e.expected);
          },
          [](const LeafIndexOutOfBounds& e) {
            return fmt::format("Morton leaf index {} out of bounds for {} leaves", e.index, e.len);
          },
          [](const CannotSplitMaxDepth& e) {
            return fmt::format("cannot split Morton leaf {} because it is already at max depth {}", e.key.debug(),
                               e.max_depth);
          },
          [](const LeafKeyNotFound& e) {
            return fmt::format("Morton leaf key {} is not a current leaf", e.key.debug());
          },
      },
      static_cast<const variant&>(*this));
}

std::string MortonOctreeError::debug() const {
  // Doubled braces are fmt's escape for literal ones, so the output reads like a struct
  // initialiser. Unlike in message(), the prefix appears in decimal here.
  return std::visit(
      Overloaded{
          [](const MaxDepthTooLarge& e) { return fmt::format("MaxDepthTooLarge {{ max_depth: {} }}", e.max_depth); },
          [](const DepthExceedsMaxDepth& e) {
            return fmt::format("DepthExceedsMaxDepth {{ depth: {}, max_depth: {} }}", e.depth, e.max_depth);
          },
          [](const PrefixExceedsDepth& e) {
            return fmt::format("PrefixExceedsDepth {{ prefix: {}, depth: {} }}", e.prefix, e.depth);
          },
          [](const InvalidOctant& e) { return fmt::format("InvalidOctant({})", e.octant); },
          [](const DegenerateRootBound&) { return std::string("DegenerateRootBound"); },
          [](const EmptyLeaves&) { return std::string("EmptyLeaves"); },
          [](const FirstRangeDoesNotStartAtZero& e) {
            return fmt::format("FirstRangeDoesNotStartAtZero {{ start: {} }}", e.start);
          },
          [](const OverlappingRanges& e) {
            return fmt::format("OverlappingRanges {{ previous_end: {}, next_start: {} }}", e.previous_end,
                               e.next_start);
          },
          [](const RangeGap& e) {
            return fmt::format("RangeGap {{ previous_end: {}, next_start: {} }}", e.previous_end, e.next_start);
          },
          [](const LastRangeDoesNotCoverRoot& e) {
            return fmt::format("LastRangeDoesNotCoverRoot {{ end: {}, expected: {} }}", e.end, e.expected);
          },
          [](const LeafIndexOutOfBounds& e) {
            return fmt::format("LeafIndexOutOfBounds {{ index: {}, len: {} }}", e.index, e.len);
          },
          [](const CannotSplitMaxDepth& e) {
            // The key's own debug form is nested whole, so its braces appear inside the outer
            // pair.
            return fmt::format("CannotSplitMaxDepth {{ key: {}, max_depth: {} }}", e.key.debug(), e.max_depth);
          },
          [](const LeafKeyNotFound& e) { return fmt::format("LeafKeyNotFound({})", e.key.debug()); },
      },
      static_cast<const variant&>(*this));
}

}  // namespace morton_octree::error
