#pragma once

// One island of the islanded system seen as the backends see it.

#include <cstdint>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// The least length of each group of a system's arrays that one range of a partition
/// indexes: the per-DOF arrays, the unilateral and the equality rows' per-row arrays with
/// their impulses, the damping forces' arrays, the block offsets. Worked out once for a
/// run of islands, so that each island checks each of its ranges once, not once an array.
struct IslandArrayLengths {
  explicit IslandArrayLengths(const IslandedDynamicSystem& system);

  std::uint64_t dofs;
  std::uint64_t unilateral_rows;
  std::uint64_t equality_rows;
  std::uint64_t damping_forces;
  std::uint64_t block_offsets;
};

/// Whether [start, start + len) lies within a list of `size` entries.
[[gnu::always_inline]] inline bool range_within(std::uint64_t start, std::uint64_t len, std::uint64_t size) {
  return start <= size && len <= size - start;
}

/// The views of island `island` of `system`, whose arrays have `lengths`: every range of
/// its partition is checked against them ("range start {} must be <= range end {}",
/// "range end {} exceeds vector count {}", "range end {} exceeds damping forces count
/// {}"), its row-to-block map is computed, and the unilateral view is validated.
solver::common::ImpulseDynamicSystem island_view(IslandedDynamicSystem& system, std::uint64_t island,
                                                 const IslandArrayLengths& lengths, const SolverParams& params,
                                                 tarven_utils::mem::object::ObjectPoolsCell& pools);

/// `island_view` of island 0 of a system of one island, with the system's structure id, the
/// view kept for its arrays (`IslandedDynamicSystem::kept_view`) when it has one, its
/// settings set again: what
/// forming it gives, as its arrays (sizes, storage and partition) are those it was formed
/// from, and the range checks passed then.
solver::common::ImpulseDynamicSystem one_island_view(IslandedDynamicSystem& system, const SolverParams& params,
                                                     tarven_utils::mem::object::ObjectPoolsCell& pools);

}  // namespace tarvensim_core::algorithm::impulse_method
