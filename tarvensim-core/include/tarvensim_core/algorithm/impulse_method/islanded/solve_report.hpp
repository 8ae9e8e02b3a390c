#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "phys_geom/aabb3.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/island_partition.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/island_solve_result.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// One island of the last constraint solve, as the performance views show it.
struct IslandSolveReport {
  /// (first link, end link) of each articulation of the island; filled by the
  /// solve stage after the solve.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> link_ranges;
  std::chrono::nanoseconds elapsed{0};
  std::uint64_t num_unilateral = 0;
  std::uint64_t num_equality = 0;
  /// Filled by the solve stage after the solve.
  std::uint64_t num_articulation = 0;
  std::uint64_t num_dofs = 0;

  /// World box of every bounded collider of the island's links: each collider's
  /// box in its link frame has its eight corners placed by the link's world pose
  /// (p_world = translation + rotationᵀ·p_link). Without a bounded collider the box
  /// stays at its start: min at the largest finite float, max at its negative.
  /// Faults when the model has no `LowPhyScene` ("Data not found: ...").
  phys_geom::aabb3::Aabb3 compute_aabb(const model::Model& model,
                                       const data::kinematics::GlobalTransforms& global_transforms) const;
};

/// What `IslandedDynamicSystem::solve` writes into the world's constraint solve
/// report: one record per island and a summary over the islands.
struct SolveReport {
  std::vector<IslandSolveReport> islands;
  std::uint64_t num_islands = 0;
  /// The largest row count (equality plus unilateral) of an island.
  std::uint64_t max_rows = 0;
  std::uint64_t total_unilateral = 0;
  std::uint64_t total_equality = 0;
  std::uint64_t max_unilateral_iter = 0;
  std::uint64_t max_equality_iter = 0;
  /// Iteration counts averaged over the islands, weighted by their row counts.
  float avg_unilateral_iter = 0.0f;
  float avg_equality_iter = 0.0f;
  float min_unilateral_residual = std::numeric_limits<float>::max();
  float max_unilateral_residual = -std::numeric_limits<float>::max();
  float min_equality_residual = std::numeric_limits<float>::max();
  float max_equality_residual = -std::numeric_limits<float>::max();

  /// Counts and averages 0, minima at the largest finite float, maxima at its
  /// negative, no islands.
  void reset();

  /// The summary of `results` (from a reset summary) and one record per island,
  /// records beyond the island count dropped: link ranges empty, articulation
  /// count 0, time and row counts from the result, DOF count from the partition.
  void fill(std::span<const IslandSolveResult> results, std::span<const IslandPartition> partitions);

private:
  /// `reset` that keeps the island records.
  void reset_summary();
};

}  // namespace tarvensim_core::algorithm::impulse_method
