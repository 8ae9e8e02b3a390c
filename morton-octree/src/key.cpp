/*
 * Converts between grid coordinates and Morton prefixes and moves between parent and child cells.
 * A prefix holds three bits per level, coarsest level highest, with x, y and z weighted 4, 2 and 1
 * in each octant. Validation is shared through check_key, which the factories and the decoder call
 * before using a prefix.
 */
#include "morton_octree/key.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace morton_octree::key {

// The order matters: bounding max_depth first and depth second keeps the final shift below 64
// bits, and callers see the first broken rule only.
std::expected<void, MortonOctreeError> check_key(std::uint64_t prefix, std::uint8_t depth, std::uint8_t max_depth) {
  if (max_depth > MAX_DEPTH) return std::unexpected(MortonOctreeError(error::MaxDepthTooLarge{max_depth}));
  if (depth > max_depth) return std::unexpected(MortonOctreeError(error::DepthExceedsMaxDepth{depth, max_depth}));
  // depth ≤ 21 here, so the shift is at most 63 bits.
  if ((prefix >> (3 * depth)) != 0) return std::unexpected(MortonOctreeError(error::PrefixExceedsDepth{prefix, depth}));
  return {};
}

std::expected<MortonKey, MortonOctreeError> MortonKey::create(std::uint64_t prefix, std::uint8_t depth,
                                                              std::uint8_t max_depth) {
  if (auto ok = check_key(prefix, depth, max_depth); !ok) return std::unexpected(ok.error());
  return MortonKey{prefix, depth};
}

std::expected<MortonKey, MortonOctreeError> MortonKey::child(std::uint8_t octant) const {
  if (octant >= 8) return std::unexpected(MortonOctreeError(error::InvalidOctant{octant}));
  const unsigned child_depth = unsigned(depth) + 1;
  if (child_depth > MAX_DEPTH) {
    // The depth field is a public byte, so 255 + 1 is clamped to 255 instead of being reported as
    // 0.
    const auto shown = static_cast<std::uint8_t>(std::min(child_depth, 255u));
    return std::unexpected(MortonOctreeError(error::DepthExceedsMaxDepth{shown, MAX_DEPTH}));
  }
  // Appends the octant as the lowest three bits: prefix 5 with octant 3 becomes 43.
  return MortonKey{prefix * 8 + octant, static_cast<std::uint8_t>(child_depth)};
}

std::optional<MortonKey> MortonKey::parent() const {
  if (depth == 0) return std::nullopt;
  return MortonKey{prefix >> 3, static_cast<std::uint8_t>(depth - 1)};
}

std::string MortonKey::debug() const { return fmt::format("MortonKey {{ prefix: {}, depth: {} }}", prefix, depth); }

std::expected<std::uint64_t, MortonOctreeError> morton_code_from_grid(std::uint32_t x, std::uint32_t y,
                                                                      std::uint32_t z, std::uint8_t depth) {
  if (depth > MAX_DEPTH) return std::unexpected(MortonOctreeError(error::MaxDepthTooLarge{depth}));
  const std::uint32_t largest = std::max({x, y, z});
  // Checking the largest coordinate covers all three. Depth 0 admits only 0.
  if (largest >= (std::uint32_t{1} << depth)) {
    return std::unexpected(MortonOctreeError(error::PrefixExceedsDepth{largest, depth}));
  }
  std::uint64_t code = 0;
  for (int k = int(depth) - 1; k >= 0; --k) {
    // Works from the coarsest bit down. For (2, 1, 3) at depth 2 the first octant is 5 and the
    // second 3, giving 5 * 8 + 3 = 43.
    code = code * 8 + 4 * ((x >> k) & 1u) + 2 * ((y >> k) & 1u) + ((z >> k) & 1u);
  }
  return code;
}

std::expected<MortonKey, MortonOctreeError> key_from_grid_coord(const GridCoord& coordinates, std::uint8_t depth,
                                                                std::uint8_t max_depth) {
  // Encoding checks depth against MAX_DEPTH before create sees max_depth, so depth 30 with max
  // depth 22 reports 30, not 22.
  const auto code = morton_code_from_grid(coordinates[0], coordinates[1], coordinates[2], depth);
  if (!code) return std::unexpected(code.error());
  return MortonKey::create(*code, depth, max_depth);
}

std::expected<GridCoord, MortonOctreeError> grid_coord_from_key(std::uint64_t prefix, std::uint8_t depth,
                                                                std::uint8_t max_depth) {
  if (auto ok = check_key(prefix, depth, max_depth); !ok) return std::unexpected(ok.error());
  GridCoord coord{};
  for (unsigned level = 0; level < depth; ++level) {
    // The octant of the level `level` steps above the finest sits in the 3 bits at 3·level.
    const auto octant = static_cast<std::uint32_t>((prefix >> (3 * level)) & 7u);
    coord[0] |= ((octant >> 2) & 1u) << level;
    coord[1] |= ((octant >> 1) & 1u) << level;
    coord[2] |= (octant & 1u) << level;
  }
  return coord;
}

}  // namespace morton_octree::key
