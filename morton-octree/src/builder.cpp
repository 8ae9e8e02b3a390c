/*
 * Turns Morton keys into integer boxes in finest-level units and tests whether two such boxes meet
 * across a face.
 */
#include "morton_octree/builder.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace morton_octree::builder {

std::expected<GridAabb, MortonOctreeError> grid_aabb(const MortonKey& key, std::uint8_t max_depth) {
  const auto coord = key::grid_coord_from_key(key.prefix, key.depth, max_depth);
  if (!coord) return std::unexpected(coord.error());
  const unsigned shift = max_depth - key.depth;
  GridAabb box;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // Valid only after the key check above, which rules out a negative shift. At max depth 3,
    // coordinate 1 of a depth 1 key spans 4 to 8.
    box.min[axis] = (*coord)[axis] << shift;
    box.max[axis] = box.min[axis] + (std::uint32_t{1} << shift);
  }
  return box;
}

bool is_face_neighbor(const GridAabb& a, const GridAabb& b, std::size_t axis, bool positive) {
  if (axis > 2) tarven_utils::fault(fmt::format("face neighbour axis must be 0, 1 or 2, got {}", axis));
  const bool touching = positive ? a.max[axis] == b.min[axis] : a.min[axis] == b.max[axis];
  if (!touching) return false;
  for (std::size_t other = 0; other < 3; ++other) {
    if (other == axis) continue;
    // Strict comparisons demand overlap with area, so a shared edge fails.
    if (!(b.min[other] < a.max[other] && a.min[other] < b.max[other])) return false;
  }
  return true;
}

}  // namespace morton_octree::builder
