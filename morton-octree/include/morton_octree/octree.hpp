#pragma once

// An adaptive octree over an axis-aligned root box, stored as nothing but its leaves:
// (key, value) pairs sorted along the Morton curve whose ranges tile the domain
// [0, 8^max_depth) without gap or overlap. The leaf holding a finest-level code c is the
// last leaf whose range start ≤ c.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "morton_octree/error.hpp"
#include "morton_octree/key.hpp"
#include "phys_geom/aabb3.hpp"

namespace morton_octree::octree {

using error::MortonOctreeError;
using key::MortonKey;
using phys_geom::aabb3::Aabb3;

/// One leaf of an octree: its cell and the value stored for it.
template <class T>
struct MortonLeaf {
  MortonKey key;
  T value;

  friend bool operator==(const MortonLeaf&, const MortonLeaf&) = default;
};

/// Success when max > min strictly on all three axes (any NaN fails), else `DegenerateRootBound`.
std::expected<void, MortonOctreeError> validate_root_bound(const Aabb3& bound);

/// The finest-level code at `depth` of the cell holding `point`: per axis
/// q = min(floor((p − min) / (max − min) · 2^depth), 2^depth − 1), so the maximum face falls
/// into the last cell. Nothing when the point lies outside the closed box (or has a NaN
/// coordinate) or the depth exceeds 21.
std::optional<std::uint64_t> point_to_morton_code(const Aabb3& bound, std::uint8_t depth, const Eigen::Vector3f& point);

/// The box of `key` inside `bound`: size = extent / 2^d, min' = min + size · coord,
/// max' = size + min'. `DegenerateRootBound` or the key-check error on failure.
std::expected<Aabb3, MortonOctreeError> leaf_bound(const Aabb3& bound, std::uint8_t max_depth, const MortonKey& key);

/// Checks the leaf keys of a tree of maximum depth `max_depth`, already sorted by range
/// start: every key valid, the first range starting at 0, each range starting where the
/// previous one ends, the last ending at 8^max_depth. Keys are checked in the given order
/// before the ranges are compared.
std::expected<void, MortonOctreeError> check_leaf_keys(std::span<const MortonKey> keys, std::uint8_t max_depth);

/// Index of the last key whose range start ≤ `code` (0 when there is none), over keys sorted
/// by range start.
template <class Leaves, class KeyOf>
std::size_t last_leaf_starting_at_or_before(const Leaves& leaves, std::uint8_t max_depth, std::uint64_t code,
                                            KeyOf key_of) {
  const auto after = std::upper_bound(leaves.begin(), leaves.end(), code, [&](std::uint64_t c, const auto& leaf) {
    return c < key_of(leaf).range_start(max_depth);
  });
  return after == leaves.begin() ? 0 : static_cast<std::size_t>(after - leaves.begin()) - 1;
}

template <class T>
class MortonOctree {
public:
  /// Validates, in this order: the root bound, max_depth ≤ 21, at least one leaf, every key
  /// valid (in the given order); then sorts the leaves stably by range start and checks that
  /// they tile [0, 8^max_depth). On failure the leaves are dropped.
  static std::expected<MortonOctree, MortonOctreeError> from_leaves(const Aabb3& bound, std::uint8_t max_depth,
                                                                    std::vector<MortonLeaf<T>> leaves) {
    if (auto ok = validate_root_bound(bound); !ok) return std::unexpected(ok.error());
    if (max_depth > key::MAX_DEPTH) return std::unexpected(MortonOctreeError(error::MaxDepthTooLarge{max_depth}));
    if (leaves.empty()) return std::unexpected(MortonOctreeError(error::EmptyLeaves{}));
    for (const auto& leaf : leaves) {
      if (auto ok = key::check_key(leaf.key.prefix, leaf.key.depth, max_depth); !ok) {
        return std::unexpected(ok.error());
      }
    }
    std::stable_sort(leaves.begin(), leaves.end(), [&](const MortonLeaf<T>& a, const MortonLeaf<T>& b) {
      return a.key.range_start(max_depth) < b.key.range_start(max_depth);
    });
    std::vector<MortonKey> keys;
    keys.reserve(leaves.size());
    for (const auto& leaf : leaves) keys.push_back(leaf.key);
    if (auto ok = check_leaf_keys(keys, max_depth); !ok) return std::unexpected(ok.error());
    return MortonOctree(bound, max_depth, std::move(leaves));
  }

  /// The leaves in Morton order.
  std::span<const MortonLeaf<T>> leaves() const { return leaves_; }
  const Aabb3& root_bound() const { return bound_; }
  std::uint8_t max_depth() const { return max_depth_; }

  /// Index of the leaf whose range holds the finest-level code, or nothing for a code
  /// outside [0, 8^max_depth).
  std::optional<std::size_t> leaf_index_of_code(std::uint64_t code) const {
    if (code >= MortonKey::root().range_end(max_depth_)) return std::nullopt;
    return last_leaf_starting_at_or_before(leaves_, max_depth_, code, [](const MortonLeaf<T>& l) { return l.key; });
  }

  /// Index of the leaf holding `point` (faces included), or nothing outside the root bound.
  std::optional<std::size_t> leaf_index_of_point(const Eigen::Vector3f& point) const {
    const auto code = point_to_morton_code(bound_, max_depth_, point);
    if (!code) return std::nullopt;
    return leaf_index_of_code(*code);
  }

  /// The leaves, taken out of the octree.
  std::vector<MortonLeaf<T>> into_leaves() && { return std::move(leaves_); }

private:
  MortonOctree(const Aabb3& bound, std::uint8_t max_depth, std::vector<MortonLeaf<T>> leaves)
      : leaves_(std::move(leaves)), bound_(bound), max_depth_(max_depth) {}

  std::vector<MortonLeaf<T>> leaves_;
  Aabb3 bound_;
  std::uint8_t max_depth_ = 0;
};

}  // namespace morton_octree::octree
