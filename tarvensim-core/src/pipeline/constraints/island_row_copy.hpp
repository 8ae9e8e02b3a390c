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

/// The row buffers' rows as the last step's rows of `system`'s one island, numbered as
/// one run of world DOFs from `run`, whose structure is kept: true when each buffer has
/// the island's row count and the same row ends and columns (each DOF less `run`), and
/// every value exceeds the island writers' threshold (so that the writers would take every
/// row as one block and give this structure again). Then the Jacobians' values and the
/// per-row values are written in place, as the writers append them (one island keeps its
/// rows in place: a friction row's normal row is its buffer row). False, with the system
/// as it was, otherwise.
bool refill_rows_in_place(const buffer::UnilateralBuffer& unilateral, const buffer::EqualityBuffer& equality,
                          std::uint64_t run, algorithm::impulse_method::IslandedDynamicSystem& system);

}  // namespace tarvensim_core::pipeline::constraints
