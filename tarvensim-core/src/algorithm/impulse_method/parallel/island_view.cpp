#include "algorithm/impulse_method/parallel/island_view.hpp"

#include <algorithm>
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

/// Faults when [start, start + len) leaves a list of `size` entries. `what` names what
/// the count counts ("vector" or "damping forces").
[[gnu::always_inline]] inline void check_range(std::uint64_t start, std::uint64_t len, std::uint64_t size,
                                               const char* what) {
  if (!range_within(start, len, size)) range_fault(start, start + len, what, size);
}

/// [start, start + len) of `values`, faulting when it leaves them.
template <class T>
[[gnu::always_inline]] inline std::span<T> range_of(std::span<T> values, std::uint64_t start, std::uint64_t len,
                                                    const char* what) {
  check_range(start, len, values.size(), what);
  return values.subspan(start, len);
}

/// [start, start + len) of an array whose group's least length the range was checked
/// against: its storage, with no length of its own worked out.
template <class Array>
[[gnu::always_inline]] inline auto checked_part(Array& values, std::uint64_t start, std::uint64_t len) {
  return std::span(values.data() + start, len);
}

/// The least of the arrays' lengths.
template <class... Arrays>
std::uint64_t least_length(const Arrays&... arrays) {
  return std::min({static_cast<std::uint64_t>(arrays.size())...});
}

/// The island's unilateral Jacobian, with rows [first_row, first_row + rows) of the
/// per-row arrays checked: the checks, and so their faults, come first in the island's
/// view; the view itself is formed later, in place.
algebra_sparse::csm::CsrMatrixView<float> checked_unilateral_jacobian(const IslandedDynamicSystem& system,
                                                                      const IslandArrayLengths& lengths,
                                                                      std::uint64_t island, std::uint64_t first_row,
                                                                      std::uint64_t rows) {
  const algebra_sparse::csm::CsrMatrixView<float> jacobian = system.uni_jacobians.view(island);
  check_range(first_row, rows, lengths.unilateral_rows, "vector");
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
  const auto per_row = [&](const auto& values) { return checked_part(values, first_row, rows); };
  unilateral.emplace(jacobian, per_row(system.uni_tangent_friction), per_row(system.uni_bounciness),
                     per_row(system.uni_position_error), per_row(system.uni_inv_eff_mass_scale),
                     per_row(system.uni_inv_eff_mass_add), per_row(system.uni_inv_eff_mass_floor),
                     per_row(system.uni_lambda_lower_bound), per_row(system.uni_lambda_upper_bound));
}

void set_equality_view(const IslandedDynamicSystem& system, const IslandArrayLengths& lengths, std::uint64_t island,
                       const IslandPartition& p, EqualityConstraintsView& equality) {
  equality.J_eq = system.eq_jacobians.view(island);
  check_range(p.equality_start, p.num_equality, lengths.equality_rows, "vector");
  equality.eq_position_error = checked_part(system.eq_position_error, p.equality_start, p.num_equality);
  equality.eq_inv_eff_mass_scale = checked_part(system.eq_inv_eff_mass_scale, p.equality_start, p.num_equality);
  equality.eq_inv_eff_mass_add = checked_part(system.eq_inv_eff_mass_add, p.equality_start, p.num_equality);
}

/// The island's damping forces; the entry arrays are passed whole, since each
/// force's range indexes them directly.
void set_damping_view(const IslandedDynamicSystem& system, const IslandArrayLengths& lengths, const IslandPartition& p,
                      solver::common::DampingView& damping) {
  check_range(p.damping_start, p.num_damping_forces, lengths.damping_forces, "damping forces");
  const auto forces = [&](const auto& values) { return checked_part(values, p.damping_start, p.num_damping_forces); };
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

IslandArrayLengths::IslandArrayLengths(const IslandedDynamicSystem& s)
    : dofs(least_length(s.joint_damping, s.row_to_block, s.dof_parents, s.bias_force, s.v, s.acceleration,
                        s.explicit_force, s.explicit_acceleration)),
      unilateral_rows(least_length(s.uni_tangent_friction, s.uni_bounciness, s.uni_position_error,
                                   s.uni_inv_eff_mass_scale, s.uni_inv_eff_mass_add, s.uni_inv_eff_mass_floor,
                                   s.uni_lambda_lower_bound, s.uni_lambda_upper_bound, s.lambda)),
      equality_rows(least_length(s.eq_position_error, s.eq_inv_eff_mass_scale, s.eq_inv_eff_mass_add, s.eq_lambda)),
      damping_forces(least_length(s.damping_jacobians.dims, s.damping_jacobians.ranges, s.articulation_indices,
                                  s.damping_coefficients)),
      block_offsets(least_length(s.block_row_offsets, s.block_element_offsets)) {}

solver::common::ImpulseDynamicSystem island_view(IslandedDynamicSystem& system, std::uint64_t island,
                                                 const IslandArrayLengths& lengths, const SolverParams& params,
                                                 tarven_utils::mem::object::ObjectPoolsCell& pools) {
  const IslandPartition& p = system.partitions[island];
  const algebra_sparse::csm::CsrMatrixView<float> unilateral_jacobian =
      checked_unilateral_jacobian(system, lengths, island, p.unilateral_start, p.num_unilateral);
  tarven_utils::check(p.num_massgroups > 0, "partition.num_massgroups > 0");

  check_range(p.block_offset_start, p.num_massgroups + 1, lengths.block_offsets, "vector");
  const auto block_rows = checked_part(std::as_const(system.block_row_offsets), p.block_offset_start,
                                       p.num_massgroups + 1);
  const auto block_elements = checked_part(std::as_const(system.block_element_offsets), p.block_offset_start,
                                           p.num_massgroups + 1);
  check_range(p.dof_start, p.num_dofs, lengths.dofs, "vector");
  const auto dofs = [&](auto& values) { return checked_part(values, p.dof_start, p.num_dofs); };
  const auto row_to_block = dofs(system.row_to_block);
  algebra_sparse::diagonal::compute_row_to_block(block_rows, row_to_block);

  // Formed empty, then member by member in place, in the order of the checks, so that
  // each member is written once, where it stays, rather than formed apart and copied in.
  // The empty options are read from constant storage, formed once.
  solver::common::ImpulseDynamicSystem view(std::nullopt, kUnsetOptions, {}, {}, {}, {}, pools, {}, std::nullopt, {},
                                            {}, {}, {}, {}, {}, {}, params.dt);
  if (p.has_joint_damping) view.joint_damping = dofs(std::as_const(system.joint_damping));
  set_params(params, pools, view);
  view.inertia.values = range_of(std::span(system.inertia_values), p.inertia_start, p.inertia_len, "vector");
  view.inertia.block_row_offsets = block_rows;
  view.inertia.block_element_offsets = block_elements;
  view.inertia.row_to_block = row_to_block;
  const std::span<const double> in_double = system.inertia_values_in_double_in_place.empty()
                                                ? std::span<const double>(system.inertia_values_in_double)
                                                : system.inertia_values_in_double_in_place;
  if (!in_double.empty()) {
    view.inertia_in_double = range_of(in_double, p.inertia_start, p.inertia_len, "double-precision inertia values");
  }
  view.parents = dofs(system.dof_parents);
  set_damping_view(system, lengths, p, view.damping);
  view.bias_force = dofs(std::as_const(system.bias_force));
  set_unilateral_view(system, unilateral_jacobian, p.unilateral_start, p.num_unilateral, view.unilateral);
  set_equality_view(system, lengths, island, p, view.equality);
  view.v = dofs(system.v);
  view.acceleration = dofs(system.acceleration);
  view.explicit_force = dofs(std::as_const(system.explicit_force));
  view.explicit_acceleration = dofs(std::as_const(system.explicit_acceleration));
  view.lambda = checked_part(system.lambda, p.unilateral_start, p.num_unilateral);
  view.eq_lambda = checked_part(system.eq_lambda, p.equality_start, p.num_equality);
  return view;
}

namespace {

/// The view of the system's one island formed, named by the system's structure, and
/// offered to its kept view.
solver::common::ImpulseDynamicSystem offered_view(IslandedDynamicSystem& system, const SolverParams& params,
                                                  tarven_utils::mem::object::ObjectPoolsCell& pools) {
  solver::common::ImpulseDynamicSystem view = island_view(system, 0, IslandArrayLengths(system), params, pools);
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
