#pragma once

#include <cstdint>

namespace tarvensim_core::algorithm::impulse_method {

/// Where one constraint island lives in the arrays of the islanded system. All
/// offsets are absolute (from the start of the system's arrays).
struct IslandPartition {
  /// Range in the per-DOF arrays.
  std::uint64_t dof_start = 0;
  std::uint64_t num_dofs = 0;
  /// First entry of the island's run in the two block offset arrays, and its
  /// number of mass groups (blocks); the run holds num_massgroups + 1 entries.
  std::uint64_t block_offset_start = 0;
  std::uint64_t num_massgroups = 0;
  /// Range in the inertia values.
  std::uint64_t inertia_start = 0;
  std::uint64_t inertia_len = 0;
  /// Unilateral rows.
  std::uint64_t unilateral_start = 0;
  std::uint64_t num_unilateral = 0;
  /// Equality rows.
  std::uint64_t equality_start = 0;
  std::uint64_t num_equality = 0;
  /// Implicit damping forces.
  std::uint64_t damping_start = 0;
  std::uint64_t num_damping_forces = 0;
  /// Whether the per-DOF joint damping factors apply to the island.
  bool has_joint_damping = false;
};

}  // namespace tarvensim_core::algorithm::impulse_method
