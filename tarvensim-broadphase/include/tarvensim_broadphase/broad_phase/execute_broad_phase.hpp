#pragma once

// The interface every broad-phase algorithm implements, and what a run receives.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_broadphase/interface/link_querier.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"
#include "tarvensim_broadphase/interface/world_pose.hpp"
#include "tarvensim_broadphase/spatial_acc/bvh_tree.hpp"
#include "tarvensim_broadphase/spatial_acc/grid.hpp"
#include "tarvensim_broadphase/spatial_acc/root_collider_grid.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"

namespace tarvensim_broadphase::broad_phase {

enum class AccelerationStructureKind : std::uint8_t { Bvh = 0, Grid = 1, BruteForce = 2 };

/// The scene as an algorithm sees it: node poses, the node tree and the colliders,
/// with the local bounds in use.
struct SceneQuerier {
  interface::GlobalTransformPoses poses;
  interface::LinkQuerier nodes;
  interface::QueryCollider colliders;
};

/// What one run receives. The bounds source (the model's, or a world's own when its
/// geometry sizes differ) is already resolved into the querier's local bounds and
/// `root_collider_grid`.
struct BroadPhaseContext {
  /// 0 = X, 1 = Y, 2 = Z: an infinite plane's normal is this column of its rotation.
  std::uint64_t plane_axis;
  const SceneQuerier& querier;
  std::span<const std::uint64_t> infinite_colliders;
  tarven_utils::mem::object::ObjectPoolsCell& object_pools;
  spatial_acc::GridInfo& grid;
  spatial_acc::BvhTree& bvh_tree;
  AccelerationStructureKind& acceleration_kind;
  interface::ColliderWorldBoundCache& world_bounds;
  const spatial_acc::RootColliderGrid& root_collider_grid;
  std::vector<tarvensim_core::utils::OrderedPair>& pairs;
  /// The profiler switch, read once by `ExecuteBroadPhase::execute` for the whole run.
  bool profiling = false;
  /// Whether the BVH must be fitted to this run's bounds even where the pair search
  /// does not read it: something casts rays through it before the next run.
  bool fit_tree = true;
};

class ExecuteBroadPhase {
public:
  virtual ~ExecuteBroadPhase() = default;
  /// The algorithm record with its filter set: "BvhBroadPhase { filter: .. }".
  virtual std::string debug() const = 0;
  virtual std::string_view name() const = 0;
  virtual AccelerationStructureKind acceleration_structure_kind() const = 0;
  /// Fills `ctx.pairs` with the candidate pairs of the current bounds.
  virtual void solve(BroadPhaseContext& ctx) const = 0;

  /// One run: empties the grid and the tree and records this algorithm's kind,
  /// brings the world-bound cache to the current poses, empties the pairs and
  /// solves. While the profiler switch is on it pushes "broad_phase_pairs" (the
  /// pair count) and "broad_phase" (elapsed whole microseconds / 1000).
  void execute(BroadPhaseContext& ctx) const;
};

}  // namespace tarvensim_broadphase::broad_phase
