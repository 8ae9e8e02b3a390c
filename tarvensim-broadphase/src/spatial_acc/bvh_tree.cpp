#include <cstring>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/spatial_acc/bvh_tree.hpp"

namespace tarvensim_broadphase::spatial_acc {

using interface::include_aabb;
using interface::OptionalAabb;

OptionalAabb BvhTree::get_world_aabb(std::uint64_t index) const { return node(index).subtree_aabb; }

namespace {

/// The three coordinates of v in the low lanes, each read as a float.
__m128 lanes_of(const Eigen::Vector3f& v) { return _mm_setr_ps(v.x(), v.y(), v.z(), 0.0f); }

/// `include_aabb` on gathered bounds: lane by lane `_mm_min_ps(box, into)` is
/// box < into ? box : into, Eigen's `into.cwiseMin(box)` (and likewise the maxima).
void include_gathered(GatheredBound& into, __m128 box_min, __m128 box_max) {
  if (!into.present) {
    into = {box_min, box_max, true};
    return;
  }
  into.min = _mm_min_ps(box_min, into.min);
  into.max = _mm_max_ps(box_max, into.max);
}

/// The three low lanes of v.
Eigen::Vector3f vector_of(__m128 v) {
  return {_mm_cvtss_f32(v), _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))),
          _mm_cvtss_f32(_mm_movehl_ps(v, v))};
}

}  // namespace

bool RefitSource::same(const interface::ColliderWorldBoundCache& world_bounds, const OptionalAabb& root) const {
  if (bounds != &world_bounds || revision != world_bounds.revision()) return false;
  if (root_bounds.has_value() != root.has_value()) return false;
  return !root || std::memcmp(&*root_bounds, &*root, sizeof(interface::Aabb3)) == 0;
}

void BvhTree::refit_if_moved(const interface::LinkQuerier& querier, const interface::QueryCollider& colliders,
                             const interface::ColliderWorldBoundCache& world_bounds, const OptionalAabb& root_bounds) {
  // The source first: a moving world's revision differs.
  if (fitted && fitted->same(world_bounds, root_bounds) && nodes.size() == querier.len()) return;
  refit(querier, colliders, world_bounds, root_bounds);
  fitted = RefitSource{&world_bounds, world_bounds.revision(), root_bounds};
}

void BvhTree::refit(const interface::LinkQuerier& querier, const interface::QueryCollider& colliders,
                    const interface::ColliderWorldBoundCache& world_bounds, const OptionalAabb& root_bounds) {
  fitted.reset();
  const std::uint64_t count = querier.len();
  if (count == 0) tarven_utils::fault("the link tree has no world link");
  // Emptied first: constructing the nodes in place costs fewer instructions than
  // assigning over the kept ones.
  nodes.clear();
  nodes.assign(count, BvhNode{});
  nodes[0].self_aabb = root_bounds;
  for (std::uint64_t c = 0; c < colliders.len(); ++c) {
    const std::uint64_t owner = colliders.owner_node(c);
    if (owner == 0) continue;
    (void)tarven_utils::checked_index(owner, count);
    if (const interface::Aabb3* box = world_bounds.get(c).usable_box()) include_aabb(nodes[owner].self_aabb, *box);
  }
  // The subtree bounds are gathered aside, each grown in the same order as it was in
  // the nodes; a node's bound is whole when the pass reaches it (its children came
  // before), and is finished in registers from its entry and written to the node then,
  // once; only the parent's entry is grown. The corners of a bound not yet present are
  // copied but never used: only the marks are cleared.
  if (gathered.size() < count) gathered.resize(count);
  GatheredBound* const bounds = gathered.data();
  for (std::uint64_t j = 0; j < count; ++j) bounds[j].present = false;
  for (std::uint64_t j = count; j-- > 0;) {
    GatheredBound n = bounds[j];
    if (const OptionalAabb& own = nodes[j].self_aabb) include_gathered(n, lanes_of(own->min), lanes_of(own->max));
    if (!n.present) continue;
    nodes[j].subtree_aabb = interface::Aabb3{vector_of(n.min), vector_of(n.max)};
    if (const std::optional<std::uint64_t> parent = querier.get_parent(j)) {
      include_gathered(bounds[*parent], n.min, n.max);
    }
  }
}

}  // namespace tarvensim_broadphase::spatial_acc
