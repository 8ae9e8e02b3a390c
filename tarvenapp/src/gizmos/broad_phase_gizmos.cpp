// The broad-phase overlays of one world: collider boxes coloured by pairing, link boxes
// coloured by tree depth, bounding volumes and the grid.

#include <algorithm>
#include <array>

#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_pairs.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "world_overlays.hpp"

namespace tarvenapp::gizmos {

namespace {

using tarvensim_broadphase::impls::model::BroadPhaseModel;
using tarvensim_broadphase::impls::stage::BroadPhasePairs;
using tarvensim_broadphase::impls::stage::BroadPhaseWorkspace;
using tarvensim_broadphase::interface::Aabb3;

void draw_box(DefaultGizmos& gizmos, const Aabb3& box, LinearRgba color) {
  const Eigen::Isometry3f centre(Eigen::Translation3f((box.min + box.max) / 2.0f));
  gizmos.cuboid((box.max - box.min) / 2.0f, centre, color);
}

/// Refills the cache from the world's pairs: both colliders of a pair are paired, and a
/// collider paired with one that has no finite bound is plane-paired.
void fill_pairing(DrawGizmosCache& cache, const BroadPhaseModel& model, const BroadPhasePairs* pairs) {
  cache.paired_colliders.clear();
  cache.plane_paired_colliders.clear();
  if (pairs == nullptr) return;
  const auto& infinite = model.infinite_colliders;
  const auto is_infinite = [&](std::uint64_t c) { return std::ranges::find(infinite, c) != infinite.end(); };
  for (const auto& pair : pairs->pairs) {
    if (is_infinite(pair.low)) cache.plane_paired_colliders.insert(pair.high);
    else if (is_infinite(pair.high)) cache.plane_paired_colliders.insert(pair.low);
    cache.paired_colliders.insert(pair.low);
    cache.paired_colliders.insert(pair.high);
  }
}

void draw_collider_boxes(DefaultGizmos& gizmos, const tarvensim_core::model::Model& model,
                         const tarvensim_core::data::InstanceState& state, const BroadPhaseWorkspace& workspace,
                         DrawGizmosCache& cache) {
  fill_pairing(cache, tarvensim_core::query::query<const BroadPhaseModel&>(model.store()),
               state.try_get<BroadPhasePairs>());
  const auto& bounds = workspace.world_bounds.bounds;
  for (std::uint64_t c = 0; c < bounds.size(); ++c) {
    // Planes and bodies that blew up have no box.
    const Aabb3* box = bounds[c].usable_box();
    if (box == nullptr) continue;
    const Rgba& color = cache.plane_paired_colliders.contains(c) ? colors::yellow
                        : cache.paired_colliders.contains(c)     ? colors::red
                                                                 : colors::green;
    draw_box(gizmos, *box, linear(color));
  }
}

/// Parent steps from node i up to a node without a parent; a mocap node (beyond the
/// links) counts 1.
std::uint64_t tree_depth(const tarvensim_core::model::scene::LowPhyScene& scene, std::uint64_t i) {
  if (i >= scene.links.size()) return 1;
  std::uint64_t depth = 0;
  for (auto parent = scene.links[i].parent; parent; parent = tarven_utils::at_checked(scene.links, *parent).parent)
    ++depth;
  return depth;
}

/// t = min(d / 5, 1): red at the root, green from depth 5 on.
Rgba depth_color(std::uint64_t depth) {
  const float t = std::min(static_cast<float>(depth) / 5.0f, 1.0f);
  return {1.0f - t, t, 0.0f, 1.0f};
}

void draw_bvh(DefaultGizmos& gizmos, const tarvensim_core::model::Model& model, const BroadPhaseWorkspace& workspace) {
  const auto& scene = tarvensim_core::query::query<const tarvensim_core::model::scene::LowPhyScene&>(model.store());
  const auto& nodes = workspace.bvh_tree.nodes;
  for (std::uint64_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].self_aabb) draw_box(gizmos, *nodes[i].self_aabb, linear(depth_color(tree_depth(scene, i))));
}

void draw_bounding_volumes(DefaultGizmos& gizmos, const GizmosSettings& settings, const BroadPhaseWorkspace& workspace) {
  for (const auto& node : workspace.bvh_tree.nodes)
    if (node.subtree_aabb) draw_box(gizmos, *node.subtree_aabb, linear(settings.bv_color));
}

/// The grid's lines in its plane, at 0 along its flattened axis: across u at
/// u0 + i·(u1 − u0)/Nu for i = 0 … Nu, across v likewise. An empty grid (a count of 0,
/// no layout yet) draws nothing.
void draw_grid(DefaultGizmos& gizmos, const BroadPhaseWorkspace& workspace) {
  const auto& grid = workspace.grid;
  if (grid.count_u == 0 || grid.count_v == 0) return;
  static constexpr std::array<std::array<int, 2>, 3> kPlaneAxes{{{1, 2}, {0, 2}, {0, 1}}};
  const auto [u_axis, v_axis] = tarven_utils::at_checked(kPlaneAxes, grid.axis);
  const auto point = [&](float u, float v) {
    Eigen::Vector3f p = Eigen::Vector3f::Zero();
    p[u_axis] = u;
    p[v_axis] = v;
    return p;
  };
  const LinearRgba red = linear(colors::red);
  for (std::uint64_t i = 0; i <= grid.count_u; ++i) {
    const float u = grid.origin_u + static_cast<float>(i) * (grid.max_u - grid.origin_u) / static_cast<float>(grid.count_u);
    gizmos.line(point(u, grid.origin_v), point(u, grid.max_v), red);
  }
  for (std::uint64_t j = 0; j <= grid.count_v; ++j) {
    const float v = grid.origin_v + static_cast<float>(j) * (grid.max_v - grid.origin_v) / static_cast<float>(grid.count_v);
    gizmos.line(point(grid.origin_u, v), point(grid.max_u, v), red);
  }
}

}  // namespace

void draw_broad_phase_overlays(DefaultGizmos& gizmos, const GizmosSettings& settings,
                               const tarvensim_core::model::Model& model, const tarvensim_core::data::InstanceState& state,
                               DrawGizmosCache& cache) {
  const auto* workspace = state.try_get<BroadPhaseWorkspace>();
  if (workspace == nullptr) return;
  if (settings.draw_collider_aabb) draw_collider_boxes(gizmos, model, state, *workspace, cache);
  if (settings.draw_bvh) draw_bvh(gizmos, model, *workspace);
  if (settings.draw_bounding_volume) draw_bounding_volumes(gizmos, settings, *workspace);
  if (settings.draw_bp_grid) draw_grid(gizmos, *workspace);
}

}  // namespace tarvenapp::gizmos
