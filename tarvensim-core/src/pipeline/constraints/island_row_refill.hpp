#pragma once

#include <cstdint>

#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"

namespace tarvensim_core::pipeline::constraints {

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
