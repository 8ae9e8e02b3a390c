#pragma once

// Morton keys: a cell of an adaptive octree named by the path of octant choices from
// the root, 3 bits per level, coarsest level in the most significant bits.
//
//   octant   o = 4·x + 2·y + z   (x, y, z ∈ {0, 1}: lower or upper half of the parent)
//   child    (p, d) → (8·p + o, d + 1)
//   parent   (p, d) → (p >> 3, d − 1)
//   range    in a tree of maximum depth D, (p, d) covers the finest-level codes
//            [p · 8^(D−d), (p + 1) · 8^(D−d))

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace morton_octree::error {
struct MortonOctreeError;
}

namespace morton_octree::key {

using error::MortonOctreeError;

/// The deepest level a key may have: 21 levels of 3 bits fill 63 bits.
inline constexpr std::uint8_t MAX_DEPTH = 21;

/// Grid coordinates (x, y, z) of a cell at its depth d, each in 0 .. 2^d − 1.
using GridCoord = std::array<std::uint32_t, 3>;

struct MortonKey {
  /// The cell's Morton code at its own depth.
  std::uint64_t prefix = 0;
  /// The cell's level; 0 is the root.
  std::uint8_t depth = 0;

  /// The key after the validity check for `max_depth` (see `check_key`).
  static std::expected<MortonKey, MortonOctreeError> create(std::uint64_t prefix, std::uint8_t depth,
                                                            std::uint8_t max_depth);

  /// The key of the root cell, (0, 0).
  static constexpr MortonKey root() { return MortonKey{}; }

  /// (8·prefix + octant, depth + 1); `InvalidOctant` for octant ≥ 8, `DepthExceedsMaxDepth`
  /// (child depth, 21) for a child deeper than `MAX_DEPTH`.
  std::expected<MortonKey, MortonOctreeError> child(std::uint8_t octant) const;

  /// (prefix >> 3, depth − 1), or nothing for the root.
  std::optional<MortonKey> parent() const;

  /// First finest-level code of the key's range in a tree of maximum depth `max_depth`
  /// (the key must be valid for it).
  std::uint64_t range_start(std::uint8_t max_depth) const { return prefix << (3 * (max_depth - depth)); }
  /// One past the last finest-level code of the key's range.
  std::uint64_t range_end(std::uint8_t max_depth) const { return (prefix + 1) << (3 * (max_depth - depth)); }

  /// "MortonKey { prefix: 5, depth: 1 }".
  std::string debug() const;

  friend bool operator==(const MortonKey&, const MortonKey&) = default;
};

/// Checks, in this order: max_depth ≤ 21 (`MaxDepthTooLarge`), depth ≤ max_depth
/// (`DepthExceedsMaxDepth`), prefix < 8^depth (`PrefixExceedsDepth`).
std::expected<void, MortonOctreeError> check_key(std::uint64_t prefix, std::uint8_t depth, std::uint8_t max_depth);

/// Bit interleaving of the coordinates from the most significant level down:
/// code = Σ_k (4·x_k + 2·y_k + z_k) · 8^k. `MaxDepthTooLarge` for depth ≥ 22,
/// `PrefixExceedsDepth` (largest coordinate, depth) for a coordinate ≥ 2^depth.
std::expected<std::uint64_t, MortonOctreeError> morton_code_from_grid(std::uint32_t x, std::uint32_t y,
                                                                      std::uint32_t z, std::uint8_t depth);

/// The key of the cell at `coordinates` and `depth`, checked for `max_depth`.
std::expected<MortonKey, MortonOctreeError> key_from_grid_coord(const GridCoord& coordinates, std::uint8_t depth,
                                                                std::uint8_t max_depth);

/// The grid coordinates of the key (prefix, depth) at its own depth, after the key check.
std::expected<GridCoord, MortonOctreeError> grid_coord_from_key(std::uint64_t prefix, std::uint8_t depth,
                                                                std::uint8_t max_depth);

}  // namespace morton_octree::key

template <>
struct std::hash<morton_octree::key::MortonKey> {
  std::size_t operator()(const morton_octree::key::MortonKey& key) const noexcept {
    // The prefix uses at most 63 bits; the depth disambiguates equal prefixes.
    return std::hash<std::uint64_t>{}(key.prefix * 32 + key.depth);
  }
};

#include "morton_octree/error.hpp"
