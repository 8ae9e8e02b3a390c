#pragma once

// The coarse pass of a ray cast: which colliders' world boxes the ray crosses,
// through the link BVH or the grid of the last broad-phase run.

#include <cstdint>
#include <optional>

#include <Eigen/Core>

#include "phys_collision/raycast/ray.hpp"
#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_broadphase/interface/link_querier.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"
#include "tarvensim_broadphase/spatial_acc/bvh_tree.hpp"
#include "tarvensim_broadphase/spatial_acc/grid.hpp"
#include "tarvensim_raycast/raycast_low/raycast_candidates.hpp"

namespace tarvensim_raycast::rayaabb {

/// Reciprocal clamp of the box test.
inline constexpr float EPS_INV = 1.0e-15f;
/// Below this a direction component counts as zero in the grid walk and the
/// plane test.
inline constexpr float EPS_GRID = 1.0e-06f;

/// A ray prepared for box tests, with its maximum distance.
struct AabbRay {
  Eigen::Vector3f origin = Eigen::Vector3f::Zero();
  Eigen::Vector3f direction = Eigen::Vector3f::Zero();
  /// Per axis s_k / max(|d_k|, 1e-15), s_k = −1 for d_k < 0, else +1: finite for
  /// every direction, so no 0·∞ arises in the slabs.
  Eigen::Vector3f inv_direction = Eigen::Vector3f::Zero();
  float max_distance = 0.0f;

  AabbRay(const phys_collision::raycast::Ray& ray, float max_distance);

  /// Slab test: near = max_k min(t1_k, t2_k), far = min_k max(t1_k, t2_k) with
  /// t1,2_k = inv_k·(min_k, max_k − o_k). The box passes when
  /// max(near, 0) ≤ min(far, max_distance); the result is then near.
  std::optional<float> entry(const tarvensim_broadphase::interface::Aabb3& box) const;

  /// Adds the colliders of grid cell (u, v) (its first list) whose finite world
  /// box passes; infinite bounds are skipped. A cell not in the grid adds nothing.
  void ray_aabbs_in_grid(const tarvensim_broadphase::spatial_acc::GridInfo& grid, std::uint64_t u, std::uint64_t v,
                         const tarvensim_broadphase::interface::ColliderWorldBoundCache& world_bounds,
                         raycast_low::RaycastCandidates& out) const;
};

/// Adds the node's own colliders whose finite world box passes, when the node's
/// own bound passes. A node outside the tree faults.
void raycast_node_self(const tarvensim_broadphase::spatial_acc::BvhTree& tree,
                       const tarvensim_broadphase::interface::LinkQuerier& nodes,
                       const tarvensim_broadphase::interface::ColliderWorldBoundCache& world_bounds,
                       const AabbRay& ray, std::uint64_t node, raycast_low::RaycastCandidates& out);

/// Depth-first through the tree from node 0, opening only subtrees whose bound
/// passes; the node stack comes from the thread's object pools.
void ray_aabbs_bvh(const tarvensim_broadphase::spatial_acc::BvhTree& tree,
                   const tarvensim_broadphase::interface::LinkQuerier& nodes,
                   const tarvensim_broadphase::interface::ColliderWorldBoundCache& world_bounds, const AabbRay& ray,
                   raycast_low::RaycastCandidates& out);

/// Walks the grid cells the ray's shadow crosses in the grid's plane, in order,
/// until it leaves the grid or has covered its maximum distance; a ray along the
/// flattened axis visits only the cell under its origin.
void ray_aabbs_grid(const tarvensim_broadphase::spatial_acc::GridInfo& grid,
                    const tarvensim_broadphase::interface::ColliderWorldBoundCache& world_bounds, const AabbRay& ray,
                    raycast_low::RaycastCandidates& out);

}  // namespace tarvensim_raycast::rayaabb
