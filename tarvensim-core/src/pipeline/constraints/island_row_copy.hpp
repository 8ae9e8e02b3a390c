#pragma once

#include <cstdint>
#include <span>

#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"

namespace tarvensim_core::pipeline::constraints {

/// The rows of a row buffer in every island's row set of `system`, in island order
/// (island-order row j is buffer row new_to_old[j]; the partitions give each island's
/// rows), as the island writers append them row by row: each row's columns the island's
/// numbering of its DOFs, ascending, its values and per-row records beside them. One
/// pass, room made once in each array, every entry written where the solver reads it.
///
/// Returns false, with the system as it was, at a row the island writers would refuse
/// (an entry outside its island, a value of magnitude at or below their 1e-10 or NaN,
/// two entries on one DOF, a friction row whose normal row is no buffer row, rows or
/// entries outside the buffer): the writers then give the fault.
bool copy_unilateral_rows(const buffer::UnilateralBuffer& buffer, std::span<const std::uint64_t> new_to_old,
                          const algorithm::impulse_method::IslandRowMaps& maps,
                          algorithm::impulse_method::IslandedDynamicSystem& system);

/// The same for equality rows (three per-row values each).
bool copy_equality_rows(const buffer::EqualityBuffer& buffer, std::span<const std::uint64_t> new_to_old,
                        const algorithm::impulse_method::IslandRowMaps& maps,
                        algorithm::impulse_method::IslandedDynamicSystem& system);

}  // namespace tarvensim_core::pipeline::constraints
