#include "algorithm/impulse_method/parallel/island_view.hpp"

#include <optional>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "algebra_sparse/diagonal.hpp"
#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method {

namespace {

using solver::constraint::EqualityConstraintsView;
using solver::constraint::UnilateralConstraintsView;

/// The options a view is formed with before its own are written in.
constexpr solver::common::SolverOptions kUnsetOptions{};

/// The fault of a range [start, end) that leaves a list of `size` entries; out of
/// line, so that the checks of the dozen ranges of every island inline.
[[noreturn]] [[gnu::noinline]] void range_fault(std::uint64_t start, std::uint64_t end, const char* what,
                                                std::uint64_t size) {
  if (end < start) tarven_utils::fault(fmt::format("range start {} must be <= range end {}", start, end));
  tarven_utils::fault(fmt::format("range end {} exceeds {} count {}", end, what, size));
}

/// [start, start + len) of `values`, faulting when it leaves them. `what` names
/// what the count counts ("vector" or "damping forces").
template <class T>
[[gnu::always_inline]] inline std::span<T> range_of(std::span<T> values, std::uint64_t start, std::uint64_t len,
                                                    const char* what) {
  const std::uint64_t end = start + len;
  if (end < start || end > values.size()) range_fault(start, end, what, values.size());
  return values.subspan(start, len);
}

template <class T>
[[gnu::always_inline]] inline std::span<T> range_of(std::vector<T>& values, std::uint64_t start, std::uint64_t len) {
  return range_of(std::span<T>(values), start, len, "vector");
}

template <class T>
[[gnu::always_inline]] inline std::span<const T> range_of(const std::vector<T>& values, std::uint64_t start,
                                                          std::uint64_t len) {
  return range_of(std::span<const T>(values), start, len, "vector");
}

/// The island's unilateral Jacobian, with rows [first_row, end_row) of the per-row arrays
/// checked for `set_unilateral_view`: the checks, and so their faults, come first in the
/// island's view, as they always did; the view itself is formed later, in place.
algebra_sparse::csm::CsrMatrixView<float> checked_unilateral_jacobian(const IslandedDynamicSystem& system,
                                                                      std::uint64_t island, std::uint64_t first_row,
                                                                      std::uint64_t end_row) {
  if (first_row > end_row)
    tarven_utils::fault(fmt::format("range start {} must be <= range end {}", first_row, end_row));
  const std::uint64_t rows = end_row - first_row;
  const algebra_sparse::csm::CsrMatrixView<float> jacobian = system.uni_jacobians.view(island);
  range_of(system.uni_tangent_friction, first_row, rows);
  range_of(system.uni_bounciness, first_row, rows);
  range_of(system.uni_position_error, first_row, rows);
  range_of(system.uni_inv_eff_mass_scale, first_row, rows);
  range_of(system.uni_inv_eff_mass_add, first_row, rows);
  range_of(system.uni_inv_eff_mass_floor, first_row, rows);
  range_of(system.uni_lambda_lower_bound, first_row, rows);
  range_of(system.uni_lambda_upper_bound, first_row, rows);
  // Every per-row range has `rows` entries, so the Jacobian's row count is the one
  // check left of `assert_valid`'s.
  check_eq(jacobian.nrows(), rows);
  return jacobian;
}

/// The island's unilateral view of rows [first_row, first_row + rows), checked
/// (`checked_unilateral_jacobian`), formed in the system's optional that holds it.
void set_unilateral_view(const IslandedDynamicSystem& system, const algebra_sparse::csm::CsrMatrixView<float>& jacobian,
                         std::uint64_t first_row, std::uint64_t rows,
                         std::optional<UnilateralConstraintsView>& unilateral) {
  const auto per_row = [&](const auto& values) { return std::span(values).subspan(first_row, rows); };
  unilateral.emplace(jacobian, per_row(system.uni_tangent_friction), per_row(system.uni_bounciness),
                     per_row(system.uni_position_error), per_row(system.uni_inv_eff_mass_scale),
                     per_row(system.uni_inv_eff_mass_add), per_row(system.uni_inv_eff_mass_floor),
                     per_row(system.uni_lambda_lower_bound), per_row(system.uni_lambda_upper_bound));
}

void set_equality_view(const IslandedDynamicSystem& system, std::uint64_t island, const IslandPartition& p,
                       EqualityConstraintsView& equality) {
  equality.J_eq = system.eq_jacobians.view(island);
  equality.eq_position_error = range_of(system.eq_position_error, p.equality_start, p.num_equality);
  equality.eq_inv_eff_mass_scale = range_of(system.eq_inv_eff_mass_scale, p.equality_start, p.num_equality);
  equality.eq_inv_eff_mass_add = range_of(system.eq_inv_eff_mass_add, p.equality_start, p.num_equality);
}

/// The island's damping forces; the entry arrays are passed whole, since each
/// force's range indexes them directly.
void set_damping_view(const IslandedDynamicSystem& system, const IslandPartition& p,
                      solver::common::DampingView& damping) {
  const auto forces = [&](const auto& values) {
    return range_of(std::span(values), p.damping_start, p.num_damping_forces, "damping forces");
  };
  const auto& jacobians = system.damping_jacobians;
  damping.jacobians.indices = jacobians.indices;
  damping.jacobians.values = jacobians.values;
  damping.jacobians.dims = forces(jacobians.dims);
  damping.jacobians.ranges = forces(jacobians.ranges);
  damping.articulation_indices = forces(system.articulation_indices);
  damping.coefficients = forces(system.damping_coefficients);
}

/// The solve's settings in the view.
void set_params(const SolverParams& params, tarven_utils::mem::object::ObjectPoolsCell& pools,
                solver::common::ImpulseDynamicSystem& view) {
  view.options.max_iterations = params.max_iterations;
  view.options.relaxation = params.relaxation;
  view.options.tolerance = params.tolerance;
  view.options.solver_type = params.solver_type;
  view.options.options = params.options;
  view.pools = &pools;
  view.dt = params.dt;
}

/// A kept view with this solve's settings, formed in the caller's result.
solver::common::ImpulseDynamicSystem kept_view_with(const solver::common::ImpulseDynamicSystem& kept,
                                                    const SolverParams& params,
                                                    tarven_utils::mem::object::ObjectPoolsCell& pools) {
  solver::common::ImpulseDynamicSystem view = kept;
  set_params(params, pools, view);
  return view;
}

}  // namespace

solver::common::ImpulseDynamicSystem island_view(IslandedDynamicSystem& system, std::uint64_t island,
                                                 const SolverParams& params,
                                                 tarven_utils::mem::object::ObjectPoolsCell& pools) {
  const IslandPartition& p = system.partitions[island];
  const algebra_sparse::csm::CsrMatrixView<float> unilateral_jacobian =
      checked_unilateral_jacobian(system, island, p.unilateral_start, p.unilateral_start + p.num_unilateral);
  tarven_utils::check(p.num_massgroups > 0, "partition.num_massgroups > 0");

  const auto block_rows = range_of(std::as_const(system.block_row_offsets), p.block_offset_start, p.num_massgroups + 1);
  const auto block_elements =
      range_of(std::as_const(system.block_element_offsets), p.block_offset_start, p.num_massgroups + 1);
  const auto row_to_block = range_of(system.row_to_block, p.dof_start, p.num_dofs);
  algebra_sparse::diagonal::compute_row_to_block(block_rows, row_to_block);

  const auto dofs = [&](auto& values) { return range_of(values, p.dof_start, p.num_dofs); };
  // Formed empty, then member by member in place, in the order of the checks, so that
  // each member is written once, where it stays, rather than formed apart and copied in.
  // The empty options are read from constant storage, formed once.
  solver::common::ImpulseDynamicSystem view(std::nullopt, kUnsetOptions, {}, {}, {}, {}, pools, {}, std::nullopt, {},
                                            {}, {}, {}, {}, {}, {}, params.dt);
  if (p.has_joint_damping) view.joint_damping = dofs(std::as_const(system.joint_damping));
  set_params(params, pools, view);
  view.inertia.values = range_of(system.inertia_values, p.inertia_start, p.inertia_len);
  view.inertia.block_row_offsets = block_rows;
  view.inertia.block_element_offsets = block_elements;
  view.inertia.row_to_block = row_to_block;
  if (!system.inertia_values_in_double.empty()) {
    view.inertia_in_double = range_of(std::span<const double>(system.inertia_values_in_double), p.inertia_start,
                                      p.inertia_len, "double-precision inertia values");
  }
  view.parents = dofs(system.dof_parents);
  set_damping_view(system, p, view.damping);
  view.bias_force = dofs(std::as_const(system.bias_force));
  set_unilateral_view(system, unilateral_jacobian, p.unilateral_start, p.num_unilateral, view.unilateral);
  set_equality_view(system, island, p, view.equality);
  view.v = dofs(system.v);
  view.acceleration = dofs(system.acceleration);
  view.explicit_force = dofs(std::as_const(system.explicit_force));
  view.explicit_acceleration = dofs(std::as_const(system.explicit_acceleration));
  view.lambda = range_of(system.lambda, p.unilateral_start, p.num_unilateral);
  view.eq_lambda = range_of(system.eq_lambda, p.equality_start, p.num_equality);
  return view;
}

namespace {

/// The view of the system's one island formed, named by the system's structure, and
/// offered to its kept view.
solver::common::ImpulseDynamicSystem offered_view(IslandedDynamicSystem& system, const SolverParams& params,
                                                  tarven_utils::mem::object::ObjectPoolsCell& pools) {
  solver::common::ImpulseDynamicSystem view = island_view(system, 0, params, pools);
  view.structure_id = system.structure_id;
  system.kept_view.offer(view, system.structure_id);
  return view;
}

}  // namespace

solver::common::ImpulseDynamicSystem one_island_view(IslandedDynamicSystem& system, const SolverParams& params,
                                                     tarven_utils::mem::object::ObjectPoolsCell& pools) {
  // Each path forms its value in the result, with no copy of the whole view.
  if (const solver::common::ImpulseDynamicSystem* kept = system.kept_view.find(system.structure_id)) {
    return kept_view_with(*kept, params, pools);
  }
  return offered_view(system, params, pools);
}

}  // namespace tarvensim_core::algorithm::impulse_method
