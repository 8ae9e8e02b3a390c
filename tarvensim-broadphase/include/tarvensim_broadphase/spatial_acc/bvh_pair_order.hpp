#pragma once

// Where each collider pair of a small world falls in the BVH pair search's output.
//
// The search is a depth-first walk of fixed node pairs; a box test that fails drops
// the pair's whole branch of the walk, and nothing else. The boxes a branch tests
// contain the boxes of every collider pair under it, and strict overlap holds for
// the containing boxes whenever it holds for the contained ones, so the search emits
// exactly the overlapping collider pairs under the node pairs it reaches, in the
// order of the walk with every test passing. That order depends only on the node
// tree: it is found once per tree, as a position for every collider pair the walk can
// emit, and a small world's overlapping collider pairs, found by a sweep over their
// boxes, are marked by position in a bit set and read back in position order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tarvensim_broadphase/interface/link_querier.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"

#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_broadphase::spatial_acc {

/// A collider with a usable world box.
struct BoxedCollider {
  interface::Aabb3 box;
  std::uint64_t collider;
};

/// `interface::overlaps(a.box, b.box)` in two packet comparisons, a.min < b.max and
/// b.min < a.max lane by lane, each box read as four floats from its minimum (the
/// minimum, then max x) and four from its maximum (then the collider index's low
/// half); the fourth lanes are not looked at. The sweep tests every pair whose x
/// ranges may meet: six comparisons, each a branch on an outcome that follows the
/// boxes, took longer than the test's arithmetic.
inline bool boxes_overlap(const BoxedCollider& a, const BoxedCollider& b) {
  static_assert(offsetof(BoxedCollider, box) == 0 && sizeof(BoxedCollider) >= sizeof(interface::Aabb3) + sizeof(float));
  const __m128 a_min = _mm_loadu_ps(a.box.min.data());
  const __m128 a_max = _mm_loadu_ps(a.box.max.data());
  const __m128 b_min = _mm_loadu_ps(b.box.min.data());
  const __m128 b_max = _mm_loadu_ps(b.box.max.data());
  const __m128 both = _mm_and_ps(_mm_cmplt_ps(a_min, b_max), _mm_cmplt_ps(b_min, a_max));
  return (_mm_movemask_ps(both) & 0b111) == 0b111;
}

class BvhPairOrder {
public:
  /// Worlds at most this large take the sorted all-pairs form: beyond it the walk's
  /// pruning saves more box tests than the bookkeeping it costs.
  static constexpr std::uint64_t kMaxColliders = 64;
  static constexpr std::uint64_t kMaxNodes = 64;
  /// The position of a collider pair the walk never emits.
  static constexpr std::uint16_t kUnranked = 0xFFFF;
  /// A bit per position: at most one position per collider pair.
  static constexpr std::size_t kPositionWords = (kMaxColliders * (kMaxColliders - 1) / 2 + 63) / 64;
  using PositionSet = std::array<std::uint64_t, kPositionWords>;

  /// Brings the order to the tree of `nodes` and `colliders` (rebuilt when their
  /// lists are not the ones it was made for); false when the world is too large or
  /// its tree is not one the order can describe (a collider listed by a node other
  /// than its owner, or a node pair the walk reaches twice).
  bool update(const interface::LinkQuerier& nodes, const interface::QueryCollider& colliders);

  /// The position of finite colliders x and y (either way round) in the walk's output
  /// with every test passing, `kUnranked` when the walk never emits the two (colliders
  /// of one node, or of node 0). The walk's order: the rank of its test of the two
  /// owners' own colliders, then the list positions of the collider of the test's
  /// first node and of the other.
  std::uint16_t position(std::uint64_t x, std::uint64_t y) const { return positions_[x * collider_count_ + y]; }
  /// Whether the walk can emit any pair of finite colliders at all (a world with one
  /// body emits none: its sweep would find nothing).
  bool emits_pairs() const { return !ranked_pairs_.empty(); }
  /// The words of a `PositionSet` that hold positions.
  std::size_t position_words() const { return (ranked_pairs_.size() + 63) / 64; }
  /// The colliders of the pair at position `p`, the first node's first.
  std::uint64_t first(std::uint64_t p) const { return ranked_pairs_[p][0]; }
  std::uint64_t second(std::uint64_t p) const { return ranked_pairs_[p][1]; }

  /// The colliders not of node 0 in the order the plane pass's walk meets them with
  /// every test passing: nodes depth first from node 0, the last child first, each
  /// node's colliders in its list's order.
  std::span<const std::uint64_t> walk_colliders() const { return walk_colliders_; }

  /// Replaces `out` with the colliders not of node 0 that have a usable box in
  /// `bounds`, by ascending least coordinate along `sweep_axis()`. Sorted by insertion
  /// from the previous call's order: bodies move little in a step, so it is nearly sorted
  /// already (the order affects no result, only the work of sorting). Then sets the axis
  /// of the next call: the one along which these boxes' least corners spread widest, where
  /// the fewest pairs of boxes share the sweep's ranges (a standing humanoid's limbs side
  /// by side share x and y, not z).
  void boxes_by_least_corner(const interface::ColliderWorldBoundCache& bounds, std::vector<BoxedCollider>& out);
  /// The axis the sweep orders and bounds its pairs along (0, 1 or 2).
  int sweep_axis() const { return sweep_axis_; }

  /// Forgets the tree: the next update rebuilds.
  void reset() { made_for_ = {}; }

private:
  /// The lists a tree is read from; the same lists hold the same tree.
  struct Source {
    const void* links = nullptr;
    std::uint64_t link_count = 0;
    const void* mocaps = nullptr;
    std::uint64_t mocap_count = 0;
    const void* root_nodes = nullptr;
    std::uint64_t root_count = 0;
    const void* colliders = nullptr;
    std::uint64_t collider_count = 0;
    friend bool operator==(const Source&, const Source&) = default;
  };
  static Source source_of(const interface::LinkQuerier& nodes, const interface::QueryCollider& colliders);
  bool build(const interface::LinkQuerier& nodes, const interface::QueryCollider& colliders);

  Source made_for_;
  bool usable_ = false;
  /// By (collider x × the collider count + collider y), both ways round: the pair's
  /// position, `kUnranked` for none.
  std::vector<std::uint16_t> positions_;
  std::uint64_t collider_count_ = 0;
  int sweep_axis_ = 0;
  /// By position: the pair's colliders, the first node's first.
  std::vector<std::array<std::uint8_t, 2>> ranked_pairs_;
  /// The colliders not of node 0: those with a box in the last call's x order, then
  /// the others.
  std::vector<std::uint64_t> sweep_order_;
  std::vector<std::uint64_t> unboxed_;
  std::vector<std::uint64_t> walk_colliders_;
};

}  // namespace tarvensim_broadphase::spatial_acc
