#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "algebra_sparse/csr_matrix_set.hpp"
#include "algebra_sparse/csv_set.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/island_constraints_writer.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/island_partition.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/island_solve_result.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/kept_island_view.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/solve_report.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/solver_params.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/constraint/tangent_friction.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// The constraint system of one world for one step, every island's data in one
/// set of arrays. All per-DOF arrays are in island order (island 0's DOFs, then
/// island 1's, …; inside an island its groups, articulations and DOFs in order);
/// per-row arrays likewise, each island's rows contiguous. The constraint build
/// refills it every step (`reset`, the per-island inputs, the row writers) and
/// `solve` solves it in place. Every array keeps its capacity between steps.
class IslandedDynamicSystem {
public:
  // Per DOF.
  /// In: the velocities before the step's constraint solve; out: the new ones.
  std::vector<float> v;
  /// Out: (v_new − v_in)/dt.
  std::vector<float> acceleration;
  /// f: explicit generalised force.
  std::vector<float> explicit_force;
  /// x: explicit acceleration term.
  std::vector<float> explicit_acceleration;
  /// c: Coriolis, centrifugal and gravity terms.
  std::vector<float> bias_force;
  /// d: joint damping factors, used by islands with `has_joint_damping`.
  std::vector<float> joint_damping;
  /// Parent DOF in the block's elimination tree, local to the block (all bits
  /// set: none); filled by the caller.
  std::vector<std::uint64_t> dof_parents;
  /// The block of each DOF, computed by `solve`.
  std::vector<std::uint64_t> row_to_block;

  /// Impulses of the unilateral and equality rows: warm start in, solved out.
  std::vector<float> lambda;
  std::vector<float> eq_lambda;

  // Unilateral rows: one Jacobian matrix per island, then the per-row values.
  algebra_sparse::csr_matrix_set::CsrMatrixSet<float> uni_jacobians;
  std::vector<float> uni_bounciness;
  std::vector<float> uni_position_error;
  std::vector<float> uni_inv_eff_mass_scale;
  std::vector<float> uni_inv_eff_mass_add;
  std::vector<float> uni_inv_eff_mass_floor;
  std::vector<float> uni_lambda_lower_bound;
  std::vector<float> uni_lambda_upper_bound;
  std::vector<solver::constraint::TangentFriction> uni_tangent_friction;

  // Equality rows.
  algebra_sparse::csr_matrix_set::CsrMatrixSet<float> eq_jacobians;
  std::vector<float> eq_position_error;
  std::vector<float> eq_inv_eff_mass_scale;
  std::vector<float> eq_inv_eff_mass_add;

  // Islands.
  std::vector<IslandPartition> partitions;
  /// prefix[i] = Σ_{k ≤ i} rows_k·(rows_k + dofs_k), filled by `solve`.
  std::vector<double> prefix_cost_sums;
  std::vector<IslandSolveResult> results;

  // Block-diagonal inertia: per island a run of num_massgroups + 1 offsets,
  // starting at 0: DOF offsets 0, n₁, n₁ + n₂, … and value offsets 0, n₁², ….
  std::vector<float> inertia_values;
  /// The same values in double precision when the world has a long chain (see
  /// `ImpulseDynamicSystem::inertia_in_double`), else empty; filled by the caller.
  std::vector<double> inertia_values_in_double;
  /// Those values where the caller reads them in place instead (then the vector above is
  /// empty): the step's mass matrix in double of a world that is one articulation, whose
  /// one block it is whole. It must outlive the solve and stay unchanged until then.
  std::span<const double> inertia_values_in_double_in_place;
  std::vector<std::uint64_t> block_row_offsets;
  std::vector<std::uint64_t> block_element_offsets;

  // Implicit damping forces: per force a sparse row over its block's local DOFs
  // (written with `damping_jacobians.push_vector(block size, 1e-4f, …)`), its
  // coefficient and its block inside the island.
  algebra_sparse::csv_set::CsVecSet<float> damping_jacobians;
  std::vector<float> damping_coefficients;
  std::vector<std::uint64_t> articulation_indices;

  /// Names the arrays' structure (their sizes, storage and partitions) as one whole
  /// assembly left it, a number no other assembly had (`new_structure_id`); 0, as `reset`
  /// leaves it, for none. An assembly that writes values in place into the same structure
  /// keeps it, and so does the solve: a one-island system's view is kept for it.
  std::uint64_t structure_id = 0;
  /// The view of the island of a one-island system as formed for `structure_id`.
  KeptIslandView kept_view;

  /// A structure id no system has had.
  static std::uint64_t new_structure_id();

  /// Prepares a new step: the per-DOF arrays take `num_dofs` entries when that
  /// count changed (existing entries kept, new ones 0), the inertia values
  /// `num_inertia_values` entries likewise; impulses, both row sets, the block
  /// offsets and the damping forces are emptied; `structure_id` is 0. Partitions, prefix
  /// sums and results are left alone: the caller sizes `partitions` to the island count.
  void reset(std::uint64_t num_dofs, std::uint64_t num_inertia_values);

  /// Opens island `island`'s unilateral row set (its partition must be filled);
  /// the writer closes it when destroyed. Open one per island, in island order,
  /// also for islands without rows. The writer refers to `maps`, which must
  /// outlive it (a temporary is refused).
  IslandUnilateralConstraintsWriter unilateral_writer(const IslandRowMaps& maps, std::uint64_t island);
  IslandUnilateralConstraintsWriter unilateral_writer(IslandRowMaps&& maps, std::uint64_t island) = delete;
  /// The same for the equality rows.
  IslandEqualityConstraintsWriter equality_writer(const IslandRowMaps& maps, std::uint64_t island);
  IslandEqualityConstraintsWriter equality_writer(IslandRowMaps&& maps, std::uint64_t island) = delete;

  /// Solves every island: serially on the calling thread, or, when the total
  /// cost is above 10000 with at least two islands, as cost-balanced pieces on
  /// the shared worker pool. Leaves the new velocities, accelerations and
  /// impulses in place and each island's result in `results`; with a report,
  /// fills it. A fault of any island is thrown here once all pieces finished.
  void solve(const SolverParams& params, SolveReport* report);

private:
  friend class detail::IslandJacobianWriter;

  /// A row's (local index, value) entries while a writer orders them.
  std::vector<std::pair<std::uint64_t, float>> row_entries_;
};

}  // namespace tarvensim_core::algorithm::impulse_method
