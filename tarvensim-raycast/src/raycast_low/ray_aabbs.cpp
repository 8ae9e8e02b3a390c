/*
 * Gathers the candidates for one ray from whichever structure the workspace names: link tree,
 * grid, or a plain loop over the colliders. Boxed colliders come with the distance at which the
 * ray enters their box, planes with their exact distance from a separate pass. Local bounds are
 * picked to match the sizes the workspace was built for. Candidates are only appended and come in
 * no sorted order, so the caller empties the list first.
 */
#include "tarvensim_raycast/raycast_low/ray_aabbs.hpp"

#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"
#include "tarvensim_raycast/rayaabb/aabb_ray.hpp"

namespace tarvensim_raycast::raycast_low {

namespace {

namespace bp = tarvensim_broadphase;
using bp::broad_phase::AccelerationStructureKind;

/// Every finite collider, boxed at the current poses.
void ray_aabbs_brute_force(const bp::interface::QueryCollider& colliders,
                           const bp::interface::GlobalTransformPoses& poses, const rayaabb::AabbRay& ray,
                           RaycastCandidates& out) {
  // Boxes are worked out here from local bounds and poses; the workspace's cached world bounds are
  // not read.
  for (std::uint64_t c = 0; c < colliders.len(); ++c) {
    if (colliders.local_bound(c).is_infinite()) continue;
    const auto box = colliders.calc_world_aabb(c, poses).usable_aabb();
    if (!box) continue;
    if (const auto near = ray.entry(*box)) out.push(c, *near);
  }
}

/// Planes have no box: each is met at t = ((p − o)·n)/(n·d) unless the ray runs
/// parallel to it (|n·d| < 1e-6). Its normal n is its world rotation applied to
/// the scene's shape axis.
void ray_planes(std::span<const std::uint64_t> planes, const bp::interface::ColliderWorldBoundCache& world_bounds,
                std::uint64_t shape_axis, const RaycastInfo& info, RaycastCandidates& out) {
  const Eigen::Vector3f axis = Eigen::Vector3f::Unit(static_cast<Eigen::Index>(shape_axis));
  for (const std::uint64_t c : planes) {
    const auto& bound = world_bounds.get(c);
    if (!bound.is_infinite()) {
      tarven_utils::fault(fmt::format(
          "internal error: entered unreachable code: infinite collider {} has a finite world bound", c));
    }
    const Eigen::Vector3f n = bound.pose.rotation * axis;
    const float denom = n.dot(info.ray.direction);
    if (std::fabs(denom) < rayaabb::EPS_GRID) continue;
    const float t = (bound.pose.translation - info.ray.origin).dot(n) / denom;
    // With a plane at z = −1 and n = +z, a ray going down from z = 3 gives (−1 − 3)/−1 = 4, and
    // one going up from z = −3 gives 2/1 = 2, so planes are met from both sides. A negative t lies
    // behind the origin.
    if (0.0f <= t && t <= info.max_distance) out.push(c, t);
  }
}

}  // namespace

void ray_aabbs(const tarvensim_core::model::Model::Store& model, const tarvensim_core::data::InstanceState& world,
               const bp::impls::stage::BroadPhaseWorkspace& workspace, const RaycastInfo& info,
               RaycastCandidates& out) {
  const auto& broad_phase = model.get<bp::impls::model::BroadPhaseModel>();
  const auto& scene = model.get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& transforms = world.get<tarvensim_core::data::kinematics::GlobalTransforms>();
  // The workspace's local bounds count only if the world carries its own sizes and the size cache
  // is valid; otherwise the model's bounds apply. The exact cast chooses its shapes by the same
  // two conditions, and the two must agree or a box could fail to cover its shape.
  const bool own_bounds =
      world.try_get<tarvensim_hl::model::collider::GeomSizes>() != nullptr && workspace.size_cache_valid;

  const rayaabb::AabbRay ray(info.ray, info.max_distance);
  switch (workspace.acceleration_kind) {
    case AccelerationStructureKind::Bvh: {
      // Old boxes in the tree could prune a collider that has since moved, so a stale tree raises
      // a fault instead of yielding a wrong miss.
      if (!workspace.bvh_tree.fitted_to(workspace.world_bounds)) {
        tarven_utils::fault(
            "ray casts need the broad phase's link tree fitted to this step's bounds: set "
            "BroadPhaseModel::report_flags.workspace or rays_read_tree before the step");
      }
      const bp::interface::LinkQuerier nodes{
          scene.links, scene.mocaps, own_bounds ? workspace.node_local_bounds : broad_phase.node_local_bounds,
          broad_phase.root_nodes};
      rayaabb::ray_aabbs_bvh(workspace.bvh_tree, nodes, workspace.world_bounds, ray, out);
      break;
    }
    case AccelerationStructureKind::Grid:
      rayaabb::ray_aabbs_grid(workspace.grid, workspace.world_bounds, ray, out);
      break;
    case AccelerationStructureKind::BruteForce: {
      const bp::interface::QueryCollider colliders{
          scene.colliders, scene.links.size(),
          own_bounds ? workspace.collider_local_bounds : broad_phase.collider_local_bounds};
      ray_aabbs_brute_force(colliders, bp::interface::GlobalTransformPoses{transforms.transforms}, ray, out);
      break;
    }
  }
  ray_planes(broad_phase.infinite_colliders, workspace.world_bounds, scene.shape_axis, info, out);
}

}  // namespace tarvensim_raycast::raycast_low
