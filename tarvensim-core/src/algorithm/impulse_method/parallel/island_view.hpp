#pragma once

// One island of the islanded system seen as the backends see it.

#include <cstdint>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// The views of island `island`: every range of its partition is checked against
/// its arrays ("range start {} must be <= range end {}", "range end {} exceeds
/// vector count {}", "range end {} exceeds damping forces count {}"), its
/// row-to-block map is computed, and the unilateral view is validated.
solver::common::ImpulseDynamicSystem island_view(IslandedDynamicSystem& system, std::uint64_t island,
                                                 const SolverParams& params,
                                                 tarven_utils::mem::object::ObjectPoolsCell& pools);

/// `island_view` of island 0 of a system of one island, with the system's structure id, the
/// view kept for its arrays (`IslandedDynamicSystem::kept_view`) when it has one, its
/// settings set again: what
/// forming it gives, as its arrays (sizes, storage and partition) are those it was formed
/// from, and the range checks passed then.
solver::common::ImpulseDynamicSystem one_island_view(IslandedDynamicSystem& system, const SolverParams& params,
                                                     tarven_utils::mem::object::ObjectPoolsCell& pools);

}  // namespace tarvensim_core::algorithm::impulse_method
