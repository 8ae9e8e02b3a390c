#pragma once

// Grows an adaptive octree leaf by leaf: a leaf is replaced in place by its eight children,
// and a balancing pass splits leaves until no leaf has a face neighbour more than k levels
// deeper than itself (k = 1 is the usual 2:1 balance). Leaf values come from callbacks, so
// the builder knows nothing of what a leaf stores.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "morton_octree/error.hpp"
#include "morton_octree/key.hpp"
#include "morton_octree/octree.hpp"
#include "tarven_utils/fault.hpp"

namespace morton_octree::builder {

using error::MortonOctreeError;
using key::GridCoord;
using key::MortonKey;
using octree::Aabb3;
using octree::MortonLeaf;
using octree::MortonOctree;

/// A cell's box in finest-level grid units, half-open: min ≤ coordinate < max per axis.
struct GridAabb {
  std::array<std::uint32_t, 3> min{};
  std::array<std::uint32_t, 3> max{};

  friend bool operator==(const GridAabb&, const GridAabb&) = default;
};

/// The side of a cell's face along an axis.
enum class FaceSide : std::uint8_t { Negative, Positive };

/// For the key (p, d) with grid coordinates c and s = max_depth − d: min = c << s,
/// max = min + 2^s; or the key-check error.
std::expected<GridAabb, MortonOctreeError> grid_aabb(const MortonKey& key, std::uint8_t max_depth);

/// Whether b touches a's face on `axis` (positive side: a.max = b.min, negative side:
/// a.min = b.max) and both boxes overlap with positive length on the other two axes.
/// Boxes sharing only an edge or a corner are not face neighbours. Faults for an axis
/// outside 0..2.
bool is_face_neighbor(const GridAabb& a, const GridAabb& b, std::size_t axis, bool positive);

/// The pending keys of a balancing pass: a first-in-first-out queue holding every key at
/// most once at a time. A popped key may be pushed again.
class BalanceWorklist {
public:
  void reserve(std::size_t count) { queued_.reserve(count); }
  /// Appends `key` unless it is already queued.
  void push(const MortonKey& key) {
    if (queued_.insert(key).second) queue_.push_back(key);
  }
  /// Removes and returns the oldest key, or nothing when the queue is empty.
  std::optional<MortonKey> pop() {
    if (queue_.empty()) return std::nullopt;
    const MortonKey key = queue_.front();
    queue_.pop_front();
    queued_.erase(key);
    return key;
  }

private:
  std::deque<MortonKey> queue_;
  std::unordered_set<MortonKey> queued_;
};

/// Why a balancing pass stopped: alternative 0 is the pass's own octree error, alternative 1
/// the split callback's error, unchanged.
template <class E>
using BalanceError = std::variant<MortonOctreeError, E>;

template <class T>
class MortonOctreeBuilder {
public:
  /// A builder over `bound` whose leaves are `leaves` (in any order); they must form a valid
  /// octree (as `MortonOctree::from_leaves` checks), else its error.
  static std::expected<MortonOctreeBuilder, MortonOctreeError> create(const Aabb3& bound, std::uint8_t max_depth,
                                                                      std::vector<MortonLeaf<T>> leaves) {
    auto tree = MortonOctree<T>::from_leaves(bound, max_depth, std::move(leaves));
    if (!tree) return std::unexpected(tree.error());
    return MortonOctreeBuilder(bound, max_depth, std::move(*tree).into_leaves());
  }

  /// A builder holding the single root leaf (0, 0) with `root_value`.
  static std::expected<MortonOctreeBuilder, MortonOctreeError> with_root(const Aabb3& bound, std::uint8_t max_depth,
                                                                         T root_value) {
    std::vector<MortonLeaf<T>> leaves;
    leaves.push_back(MortonLeaf<T>{MortonKey::root(), std::move(root_value)});
    return create(bound, max_depth, std::move(leaves));
  }

  const std::vector<MortonLeaf<T>>& leaves() const { return leaves_; }
  /// The leaf at `index`; faults past the end.
  const MortonLeaf<T>& leaf(std::size_t index) const {
    if (index >= leaves_.size()) {
      tarven_utils::fault(MortonOctreeError(error::LeafIndexOutOfBounds{index, leaves_.size()}).message());
    }
    return leaves_[index];
  }
  const Aabb3& root_bound() const { return bound_; }
  std::uint8_t max_depth() const { return max_depth_; }

  /// The leaves, taken out for `MortonOctree::from_leaves`.
  std::vector<MortonLeaf<T>> into_leaves() && { return std::move(leaves_); }

  /// Hands the leaves to `MortonOctree::from_leaves`, which checks them once more.
  std::expected<MortonOctree<T>, MortonOctreeError> build() && {
    return MortonOctree<T>::from_leaves(bound_, max_depth_, std::move(leaves_));
  }

  /// Index of the leaf whose key is `key`, or `LeafKeyNotFound`.
  std::expected<std::size_t, MortonOctreeError> find_leaf(const MortonKey& key) const {
    if (key::check_key(key.prefix, key.depth, max_depth_)) {
      const std::size_t i = leaf_starting_at_or_before(key.range_start(max_depth_));
      if (leaves_[i].key == key) return i;
    }
    return std::unexpected(MortonOctreeError(error::LeafKeyNotFound{key}));
  }

  /// Replaces leaf `index` by its eight children in octant order, each with value(child key);
  /// they occupy indices index .. index + 7 and later leaves move up by 7. Returns those
  /// indices, or `LeafIndexOutOfBounds` / `CannotSplitMaxDepth` leaving the leaves unchanged.
  template <class ValueFn>
  std::expected<std::array<std::size_t, 8>, MortonOctreeError> split_leaf_with(std::size_t index, ValueFn&& value) {
    if (index >= leaves_.size()) {
      return std::unexpected(MortonOctreeError(error::LeafIndexOutOfBounds{index, leaves_.size()}));
    }
    const MortonKey parent = leaves_[index].key;
    if (parent.depth >= max_depth_) {
      return std::unexpected(MortonOctreeError(error::CannotSplitMaxDepth{parent, max_depth_}));
    }
    // Values first: a throwing callback leaves the list as it was.
    std::vector<MortonLeaf<T>> children;
    children.reserve(8);
    for (std::uint8_t octant = 0; octant < 8; ++octant) {
      const MortonKey child{parent.prefix * 8 + octant, static_cast<std::uint8_t>(parent.depth + 1)};
      children.push_back(MortonLeaf<T>{child, value(child)});
    }
    leaves_.reserve(leaves_.size() + 7);
    leaves_[index] = std::move(children[0]);
    leaves_.insert(leaves_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                   std::make_move_iterator(children.begin() + 1), std::make_move_iterator(children.end()));
    std::array<std::size_t, 8> indices{};
    for (std::size_t o = 0; o < 8; ++o) indices[o] = index + o;
    return indices;
  }

  /// Calls visit(leaf index) for every current leaf touching the face of the cell `box` on
  /// `axis` and `side`, where `neighbor` are the grid coordinates at `depth` of the
  /// same-sized cell across that face. A coarser leaf containing the whole neighbouring cell
  /// is visited once; of finer leaves inside it only those touching the face.
  template <class Visit>
  std::expected<void, MortonOctreeError> for_each_face_neighbor_in_range(const GridAabb& box,
                                                                         const GridCoord& neighbor,
                                                                         std::uint8_t depth, std::size_t axis,
                                                                         FaceSide side, Visit&& visit) const {
    const auto n = key::key_from_grid_coord(neighbor, depth, max_depth_);
    if (!n) return std::unexpected(n.error());
    const std::uint64_t start = n->range_start(max_depth_);
    const std::uint64_t end = n->range_end(max_depth_);
    for (std::size_t i = leaf_starting_at_or_before(start);
         i < leaves_.size() && leaves_[i].key.range_start(max_depth_) < end; ++i) {
      if (leaves_[i].key.range_end(max_depth_) <= start) continue;
      const auto leaf_box = grid_aabb(leaves_[i].key, max_depth_);
      if (!leaf_box) return std::unexpected(leaf_box.error());
      if (is_face_neighbor(box, *leaf_box, axis, side == FaceSide::Positive)) visit(i);
    }
    return {};
  }

  /// Splits leaves through `split(builder, leaf index)` until no leaf has a face neighbour
  /// more than `max_level_difference` levels deeper than itself. `split` must replace the
  /// leaf by its eight children and return their indices (normally through
  /// `split_leaf_with`), or its own error E, which stops the pass at once and is returned
  /// unchanged (the leaves split so far stay split). Faults when the returned indices do not
  /// hold the leaf's eight children in octant order.
  ///
  /// Every leaf key is queued; a popped key that is still a leaf below `max_depth` is split
  /// when some face neighbour is deeper than depth + k. After a split the children and every
  /// face neighbour of each child are queued again, which carries the refinement outwards.
  template <class SplitFn>
  auto balance_face_neighbors_with(std::uint8_t max_level_difference, SplitFn&& split)
      -> std::expected<void, BalanceError<typename std::invoke_result_t<SplitFn&, MortonOctreeBuilder&,
                                                                        std::size_t>::error_type>> {
    using E = typename std::invoke_result_t<SplitFn&, MortonOctreeBuilder&, std::size_t>::error_type;
    using Result = std::expected<void, BalanceError<E>>;
    const auto octree_error = [](MortonOctreeError e) {
      return Result(std::unexpect, std::in_place_index<0>, std::move(e));
    };

    BalanceWorklist worklist;
    worklist.reserve(leaves_.size());
    for (const auto& leaf : leaves_) worklist.push(leaf.key);

    while (const auto popped = worklist.pop()) {
      const MortonKey key = *popped;
      const auto index = find_leaf(key);
      if (!index) continue;  // split since it was queued
      if (key.depth >= max_depth_) continue;
      const unsigned threshold = std::min(255u, unsigned(key.depth) + max_level_difference);

      bool too_coarse = false;
      const auto marked = for_each_face_direction(
          key, [&](std::size_t neighbor) { too_coarse = too_coarse || leaves_[neighbor].key.depth > threshold; });
      if (!marked) return octree_error(marked.error());
      if (!too_coarse) continue;

      const auto children = split(*this, *index);
      if (!children) return Result(std::unexpect, std::in_place_index<1>, children.error());
      for (std::uint8_t octant = 0; octant < 8; ++octant) {
        const std::size_t child = (*children)[octant];
        if (child >= leaves_.size()) {
          return octree_error(error::LeafIndexOutOfBounds{child, leaves_.size()});
        }
        const MortonKey child_key = leaves_[child].key;
        // A callback that leaves K in place would have the pass examine K forever.
        if (child_key != MortonKey{key.prefix * 8 + octant, static_cast<std::uint8_t>(key.depth + 1)}) {
          tarven_utils::fault(fmt::format("split callback must replace Morton leaf {} by its eight children in octant "
                                          "order, got {} for octant {}",
                                          key.debug(), child_key.debug(), octant));
        }
        worklist.push(child_key);
        const auto queued =
            for_each_face_direction(child_key, [&](std::size_t neighbor) { worklist.push(leaves_[neighbor].key); });
        if (!queued) return octree_error(queued.error());
      }
    }
    return {};
  }

private:
  MortonOctreeBuilder(const Aabb3& bound, std::uint8_t max_depth, std::vector<MortonLeaf<T>> leaves)
      : leaves_(std::move(leaves)), bound_(bound), max_depth_(max_depth) {}

  std::size_t leaf_starting_at_or_before(std::uint64_t code) const {
    return octree::last_leaf_starting_at_or_before(leaves_, max_depth_, code,
                                                   [](const MortonLeaf<T>& leaf) { return leaf.key; });
  }

  /// Runs the face enumeration of `key`'s cell in the directions −x, +x, −y, +y, −z, +z,
  /// skipping those that leave the domain, calling visit(leaf index) for every touching leaf.
  template <class Visit>
  std::expected<void, MortonOctreeError> for_each_face_direction(const MortonKey& key, Visit&& visit) const {
    const auto coord = key::grid_coord_from_key(key.prefix, key.depth, max_depth_);
    if (!coord) return std::unexpected(coord.error());
    const auto box = grid_aabb(key, max_depth_);
    if (!box) return std::unexpected(box.error());
    const std::uint32_t last = (std::uint32_t{1} << key.depth) - 1;
    for (std::size_t direction = 0; direction < 6; ++direction) {
      const std::size_t axis = direction / 2;
      const bool positive = direction % 2 == 1;
      if (positive ? (*coord)[axis] == last : (*coord)[axis] == 0) continue;
      GridCoord neighbor = *coord;
      neighbor[axis] = positive ? neighbor[axis] + 1 : neighbor[axis] - 1;
      const auto visited = for_each_face_neighbor_in_range(
          *box, neighbor, key.depth, axis, positive ? FaceSide::Positive : FaceSide::Negative, visit);
      if (!visited) return visited;
    }
    return {};
  }

  std::vector<MortonLeaf<T>> leaves_;
  Aabb3 bound_;
  std::uint8_t max_depth_ = 0;
};

}  // namespace morton_octree::builder
