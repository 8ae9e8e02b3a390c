/*
 * Links world-space geometry to Morton cells and checks that a list of leaves tiles the whole
 * root. Points map to codes by scaling into the grid, and keys map back to boxes by the reverse
 * scaling. Leaf lists are checked as consecutive half-open code ranges, so the keys must arrive in
 * Morton order.
 */
#include "morton_octree/octree.hpp"

#include <cmath>

#include "tarven_utils/float_ops.hpp"

namespace morton_octree::octree {

std::expected<void, MortonOctreeError> validate_root_bound(const Aabb3& bound) {
  for (int axis = 0; axis < 3; ++axis) {
    // Written as a negated comparison so that a NaN bound is rejected too.
    if (!(bound.max[axis] > bound.min[axis])) return std::unexpected(MortonOctreeError(error::DegenerateRootBound{}));
  }
  return {};
}

std::optional<std::uint64_t> point_to_morton_code(const Aabb3& bound, std::uint8_t depth,
                                                  const Eigen::Vector3f& point) {
  for (int axis = 0; axis < 3; ++axis) {
    // Both ends are inclusive, and a NaN coordinate fails the test and yields nullopt.
    if (!(bound.min[axis] <= point[axis] && point[axis] <= bound.max[axis])) return std::nullopt;
  }
  if (depth > key::MAX_DEPTH) return std::nullopt;
  const std::uint32_t cells = std::uint32_t{1} << depth;
  const auto n = static_cast<float>(cells);
  std::array<std::uint32_t, 3> q{};
  for (int axis = 0; axis < 3; ++axis) {
    const float t = (point[axis] - bound.min[axis]) / (bound.max[axis] - bound.min[axis]) * n;
    // A point on the upper face scales to exactly n, one past the last cell. At depth 2 that is 4,
    // clamped to 3, so the closed box maps entirely into the grid.
    q[axis] = std::min(tarven_utils::saturating_cast<std::uint32_t>(std::floor(t)), cells - 1);
  }
  const auto code = key::morton_code_from_grid(q[0], q[1], q[2], depth);
  if (!code) return std::nullopt;
  return *code;
}

std::expected<Aabb3, MortonOctreeError> leaf_bound(const Aabb3& bound, std::uint8_t max_depth, const MortonKey& key) {
  if (auto ok = validate_root_bound(bound); !ok) return std::unexpected(ok.error());
  const auto coord = key::grid_coord_from_key(key.prefix, key.depth, max_depth);
  if (!coord) return std::unexpected(coord.error());
  // Uses the key's own depth, not max_depth: the size is that of the leaf, and the decoded
  // coordinate counts cells of that size.
  const auto cells = static_cast<float>(std::uint32_t{1} << key.depth);
  Aabb3 box;
  for (int axis = 0; axis < 3; ++axis) {
    const float size = (bound.max[axis] - bound.min[axis]) / cells;
    box.min[axis] = bound.min[axis] + size * static_cast<float>((*coord)[axis]);
    box.max[axis] = size + box.min[axis];
  }
  return box;
}

std::expected<void, MortonOctreeError> check_leaf_keys(std::span<const MortonKey> keys, std::uint8_t max_depth) {
  if (max_depth > key::MAX_DEPTH) return std::unexpected(MortonOctreeError(error::MaxDepthTooLarge{max_depth}));
  if (keys.empty()) return std::unexpected(MortonOctreeError(error::EmptyLeaves{}));
  // All keys are validated before any range is computed, so an invalid key anywhere is reported
  // ahead of a gap or overlap.
  for (const auto& key : keys) {
    if (auto ok = key::check_key(key.prefix, key.depth, max_depth); !ok) return ok;
  }
  std::uint64_t expected = 0;
  for (const auto& key : keys) {
    const std::uint64_t start = key.range_start(max_depth);
    if (start < expected) return std::unexpected(MortonOctreeError(error::OverlappingRanges{expected, start}));
    if (start > expected) {
      // A valid range holds at least one code, so expected is 0 only before the first leaf. That
      // separates a missing start from a gap in the middle.
      if (expected == 0) return std::unexpected(MortonOctreeError(error::FirstRangeDoesNotStartAtZero{start}));
      return std::unexpected(MortonOctreeError(error::RangeGap{expected, start}));
    }
    expected = key.range_end(max_depth);
  }
  const std::uint64_t domain_end = MortonKey::root().range_end(max_depth);
  if (expected != domain_end) {
    return std::unexpected(MortonOctreeError(error::LastRangeDoesNotCoverRoot{expected, domain_end}));
  }
  return {};
}

}  // namespace morton_octree::octree
