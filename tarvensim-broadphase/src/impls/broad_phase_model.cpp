/*
 * Derives the broad phase's constant data from a compiled scene. Each collider first gets a bound
 * in its own frame; the node boxes, the list of infinite colliders and the grid of root colliders
 * are then built from those bounds. The helpers take the bounds as an argument, so they work
 * equally on a list other than the model's own.
 */
#include <atomic>
#include <unordered_map>

#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_broadphase::impls::model {

using interface::ColliderLocalBound;
using interface::OptionalAabb;
using tarvensim_core::model::scene::LowPhyScene;

// The hull index and the SDF bounds are fetched with try_get, so a store without them is accepted
// here.
interface::ShapeBoundAssets shape_bound_assets(const tarvensim_core::model::Model::Store& store) {
  return interface::ShapeBoundAssets{
      tarvensim_core::query::query<const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>&>(store),
      store.try_get<tarvensim_core::model::asset::convex::RuntimeConvexHullIndex>(),
      store.try_get<tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds>(),
  };
}

// Nodes are numbered links first, then mocaps: with 5 links and 2 mocaps, mocap 1 is node 6. A
// node's box covers its own colliders, not those of its children, and stays empty if it has no
// finite collider.
std::vector<OptionalAabb> node_local_bounds(const LowPhyScene& scene, std::span<const ColliderLocalBound> colliders) {
  const interface::QueryCollider query{scene.colliders, scene.links.size(), colliders};
  std::vector<OptionalAabb> nodes(scene.links.size() + scene.mocaps.size());
  for (std::uint64_t c = 0; c < query.len(); ++c) {
    const ColliderLocalBound& local = query.local_bound(c);
    if (local.is_infinite()) continue;
    const std::uint64_t owner = query.owner_node(c);
    interface::include_aabb(nodes.at(owner), interface::place_box(interface::local_pose(query.collider(c)), local.box));
  }
  return nodes;
}

spatial_acc::RootColliderGrid build_root_collider_grid(const LowPhyScene& scene,
                                                       std::span<const ColliderLocalBound> colliders) {
  const interface::QueryCollider query{scene.colliders, scene.links.size(), colliders};
  const std::span<const std::uint64_t> roots = scene.links.at(0).colliders;
  std::unordered_map<std::uint64_t, OptionalAabb> aabbs;
  for (const std::uint64_t r : roots) {
    // Link 0 is taken to sit at the world origin, hence the identity pose. A collider with no
    // usable box still gets an entry, holding an empty optional.
    aabbs[r] = query.calc_world_aabb(r, interface::IdentityWorldPose{}).usable_aabb();
  }
  return spatial_acc::RootColliderGrid::make(roots, interface::RootColliderWorldAabbs{aabbs});
}

BroadPhaseModel BroadPhaseModel::create(const tarvensim_core::model::Model::Store& store,
                                        std::optional<float> margin_override) {
  const auto& scene = store.get<LowPhyScene>();
  const interface::ShapeBoundAssets assets = shape_bound_assets(store);
  BroadPhaseModel out;
  // Must be set before the loop, because effective_margin is handed this partly built model.
  out.margin_override = margin_override;
  for (std::uint64_t c = 0; c < scene.colliders.size(); ++c) {
    const auto& collider = scene.colliders[c];
    const ColliderLocalBound local =
        interface::local_bound(collider.shape, effective_margin(out, collider), scene.shape_axis, assets);
    if (local.is_infinite()) out.infinite_colliders.push_back(c);
    // Pushed for infinite colliders too, so that the list stays indexed by collider.
    out.collider_local_bounds.push_back(local);
  }
  out.node_local_bounds = model::node_local_bounds(scene, out.collider_local_bounds);
  out.root_nodes = scene.links.at(0).children;
  // Mocaps have no parent link, so they join link 0's children as roots, under the same
  // links-first numbering as the node boxes.
  for (std::uint64_t m = 0; m < scene.mocaps.size(); ++m) out.root_nodes.push_back(scene.links.size() + m);
  out.root_collider_grid = build_root_collider_grid(scene, out.collider_local_bounds);
  return out;
}

std::uint64_t BroadPhaseAlgorithm::draw_generation() {
  // Callers on different threads draw different numbers, starting from 1. Relaxed order is enough
  // because the counter guards no other data.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace tarvensim_broadphase::impls::model
