#include "tarvensim_core/algorithm/impulse_method/islanded/solve_report.hpp"

#include <array>
#include <cmath>

#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/island_constraints_writer.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace tarvensim_core::algorithm::impulse_method {

namespace {

/// Folds one island's iteration result of one row kind into the summary: the
/// largest count, the row-weighted running mean
///   avg ← (avg·R + r·n)/(R + r)   (R = rows of earlier islands, in f32),
/// and the residual range, a NaN residual changing neither end.
void add_kind(const IterationResult& result, std::uint64_t rows, std::uint64_t& rows_before,
              std::uint64_t& max_iter, float& avg_iter, float& min_residual, float& max_residual) {
  if (rows == 0) return;
  if (result.num_iter > max_iter) max_iter = result.num_iter;
  const float before = static_cast<float>(rows_before);
  const float added = static_cast<float>(rows);
  avg_iter = (avg_iter * before + added * static_cast<float>(result.num_iter)) / (before + added);
  min_residual = tarven_utils::fmin(min_residual, result.residual);
  max_residual = tarven_utils::fmax(max_residual, result.residual);
  rows_before += rows;
}

}  // namespace

void SolveReport::reset() {
  reset_summary();
  islands.clear();
}

void SolveReport::reset_summary() {
  std::vector<IslandSolveReport> kept = std::move(islands);
  *this = SolveReport{};
  islands = std::move(kept);
}

void SolveReport::fill(std::span<const IslandSolveResult> results, std::span<const IslandPartition> partitions) {
  reset_summary();
  for (const IslandSolveResult& result : results) {
    add_kind(result.equality_iter_result, result.num_equality, total_equality, max_equality_iter,
             avg_equality_iter, min_equality_residual, max_equality_residual);
    add_kind(result.unilateral_iter_result, result.num_unilateral, total_unilateral, max_unilateral_iter,
             avg_unilateral_iter, min_unilateral_residual, max_unilateral_residual);
    const std::uint64_t rows = result.num_equality + result.num_unilateral;
    if (rows > max_rows) max_rows = rows;
  }
  num_islands = results.size();
  islands.resize(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    IslandSolveReport& island = islands[i];
    island.link_ranges.clear();
    island.elapsed = results[i].elapsed;
    island.num_unilateral = results[i].num_unilateral;
    island.num_equality = results[i].num_equality;
    island.num_articulation = 0;
    island.num_dofs = partitions[i].num_dofs;
  }
}

phys_geom::aabb3::Aabb3 IslandSolveReport::compute_aabb(
    const model::Model& model, const data::kinematics::GlobalTransforms& global_transforms) const {
  const auto& scene = model.store().get<model::scene::LowPhyScene>();
  constexpr float big = std::numeric_limits<float>::max();
  phys_geom::aabb3::Aabb3 box{Eigen::Vector3f::Constant(big), Eigen::Vector3f::Constant(-big)};
  for (const auto& [first, end] : link_ranges) {
    for (std::uint64_t link = first; link < end; ++link) {
      tarven_utils::checked_index(link, global_transforms.transforms.size());
      tarven_utils::checked_index(link, scene.links.size());
      const auto& pose = global_transforms.transforms[link];
      for (std::uint64_t collider : scene.links[link].colliders) {
        tarven_utils::checked_index(collider, scene.colliders.size());
        const std::optional<phys_geom::aabb3::Aabb3> local = scene.colliders[collider].compute_local_bound(model);
        if (!local) continue;
        for (int corner = 0; corner < 8; ++corner) {
          const Eigen::Vector3f p((corner & 1) ? local->max.x() : local->min.x(),
                                  (corner & 2) ? local->max.y() : local->min.y(),
                                  (corner & 4) ? local->max.z() : local->min.z());
          const Eigen::Vector3f world = pose.translation + pose.rotation.transpose() * p;
          box.min = box.min.cwiseMin(world);
          box.max = box.max.cwiseMax(world);
        }
      }
    }
  }
  return box;
}

}  // namespace tarvensim_core::algorithm::impulse_method
