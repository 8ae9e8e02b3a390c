#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/solve_primal_newton.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "algebra_sparse/ops.hpp"
#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/span_dot.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/damping.hpp"
#include "algorithm/impulse_method/solver/common/solve_without_rows.hpp"
#include "algorithm/impulse_method/solver/common/long_block_in_double.hpp"
#include "algorithm/impulse_method/solver/common/long_chain_free_velocity.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dump/pending_dump.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/converged_step.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_evaluation.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_products.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/exact_line_search.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/friction_bounds.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/zone_model_start.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_system.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

using tarven_utils::mem::object::Guard;
using tarven_utils::mem::object::ObjectPools;
using Index = Eigen::Index;

/// How a Newton solve ended.
struct NewtonOutcome {
  std::uint64_t iterations = 0;
  float residual = std::numeric_limits<float>::infinity();
  bool converged = false;
};

using tarven_utils::all_finite;

using span_math::dot;

/// The largest |d_i|, NaN components ignored: `tarven_utils::fmax` with a running value that
/// is never NaN, as one select. Not inlined: inlined, GCC ran the running value through the
/// iteration's record (`NewtonOutcome::residual`) on the stack, a store and a load on its
/// chain each component.
[[gnu::noinline]] float largest_magnitude(std::span<const float> d) {
  float largest = 0.0f;
  for (const float value : d) {
    const float magnitude = std::fabs(value);
    largest = magnitude > largest ? magnitude : largest;
  }
  return largest;
}

/// d = −g, then d ← H⁻¹·d.
bool newton_step(CachedPrimalWorkspace& w, bool reuse) {
  for (std::uint64_t i = 0; i < w.n; ++i) w.step[i] = -w.gradient[i];
  return solve_cholesky_in_place(w.hessian, w.step, w.factor_cache, reuse);
}

/// The line's products (`prepare_line_search`): the two Gauss coefficients a = (M·(v − v_free))·d
/// and b = d·(M·d) of gauss(α) = gauss + α·a + ½·α²·b, and its slope at the iterate φ′(0).
struct LineProducts {
  float a;
  float b;
  float start_slope;
};

/// s_i = J_i·d into `steps` for each row, and `slope` − Σ f_i·s_i in the rows' order. Rows
/// and spans by value, in locals: the stores of s may alias any float the loop reads.
float store_steps_and_slope(const CheckedRows rows, const std::span<const float> step,
                            const std::span<const float> forces, const std::span<float> steps, float slope) {
  check_len_at_least(forces.size(), rows.num_rows());
  check_len_at_least(steps.size(), rows.num_rows());
  for (std::uint64_t i = 0; i < rows.num_rows(); ++i) {
    const float s = rows.dot(i, step);
    steps[i] = s;
    slope -= forces[i] * s;
  }
  return slope;
}

/// s = J·d for every row, M·d, a and b, and φ′(0) = a + 0·b − Σ f·s summed as each row's s
/// comes out, f the row forces w holds from the walk at the iterate: `line_slope` at α = 0
/// walks each row at r + 0·s, which is the residual r its force was walked at (no r is −0),
/// so the sum has its bits; where an s is not finite both are not.
LineProducts prepare_line_search(const PrimalRows& rows, CachedPrimalWorkspace& w) {
  multiply_dense(w.mass, w.step, w.mass_times_step);
  const float a = dot(w.mass_times_v_minus_free, w.step);
  const float b = dot(w.step, w.mass_times_step);
  float slope = store_steps_and_slope(rows.eq_rows, w.step, w.eq_forces, w.plan.eq_step, a + 0.0f * b);
  slope = store_steps_and_slope(rows.uni_rows, w.step, w.uni_forces, w.plan.uni_step, slope);
  return {a, b, slope};
}

/// Moves the iterate and everything cached about it by α·d.
void accept_step(float alpha, CachedPrimalWorkspace& w) {
  for (std::uint64_t i = 0; i < w.n; ++i) {
    w.v[i] += alpha * w.step[i];
    w.v_minus_free[i] += alpha * w.step[i];
    w.mass_times_v_minus_free[i] += alpha * w.mass_times_step[i];
  }
  for (std::size_t i = 0; i < w.plan.eq_residuals.size(); ++i) w.plan.eq_residuals[i] += alpha * w.plan.eq_step[i];
  for (std::size_t i = 0; i < w.plan.uni_residuals.size(); ++i) w.plan.uni_residuals[i] += alpha * w.plan.uni_step[i];
}

/// Takes the step that fell below the tolerance, with the row impulses at its end
/// into w's force vectors (`row_forces_after_step`).
void take_converged_step(const PrimalRows& rows, CachedPrimalWorkspace& w) {
  const LineProducts line = prepare_line_search(rows, w);
  row_forces_after_step({line.a, line.b, w.plan.eq_residuals, w.plan.eq_step, w.plan.uni_residuals, w.plan.uni_step},
                        rows.model, w.eq_forces, w.uni_forces);
  accept_step(1.0f, w);
}

/// The dense Newton iteration from `v_start`, the friction bounds following the
/// iterate; leaves the final iterate in w.v and the final row forces in w's force
/// vectors. w's residual cache, where valid, holds v_start's residuals. A converged solve
/// ends with the step that fell below the tolerance taken, so that the forces are those
/// the final velocity was given. A factor cached in this solve is followed from its
/// recorded build.
NewtonOutcome dense_newton(std::span<const float> v_free, const PrimalRows& rows, const common::SolverOptions& options,
                           CachedPrimalWorkspace& w, FollowedFrictionBounds& friction,
                           std::span<const float> v_start) {
  std::copy(v_start.begin(), v_start.end(), w.v.begin());
  const bool large = w.n >= kFactorCacheMinDofs;
  NewtonOutcome out;
  PrimalEvaluation current;
  bool reuse_mode = false;
  bool skip_final_evaluation = false;
  // Whether `current` already holds the iterate under the present bounds.
  bool evaluated = false;
  // The last accepted step's trial walked the rows at the iterate (a large island).
  TrialEvaluation trial;
  bool rows_walked = false;
  while (options.max_iterations > 0) {
    if (!evaluated) {
      if (reuse_mode)
        current.hessian_unchanged = true;
      else if (rows_walked)
        current = evaluate_primal_after_trial(v_free, rows, w, trial);
      else
        current = evaluate_primal_full(v_free, rows, w);
      // The iterate's forces are in w's force vectors, from its evaluation or
      // from the accepted trial.
      if (friction.follow(w.uni_forces)) current = evaluate_primal_full(v_free, rows, w);
    }
    evaluated = false;
    if (!std::isfinite(current.cost) || !all_finite(w.gradient)) break;
    if (!newton_step(w, current.hessian_unchanged)) break;
    out.residual = largest_magnitude(w.step);
    if (out.residual < options.tolerance) {
      if (!friction.settle(w.uni_forces)) {
        take_converged_step(rows, w);
        out.converged = true;
        break;
      }
      current = evaluate_primal_full(v_free, rows, w);
      evaluated = true;
      continue;
    }
    const auto [a, b, start_slope] = prepare_line_search(rows, w);
    const float alpha = minimising_step_from(
        start_slope, {a, b, w.plan.eq_residuals, w.plan.eq_step, w.plan.uni_residuals, w.plan.uni_step}, rows.model);
    if (!(alpha > 0.0f)) break;
    // The rows at the new iterate: its cost, and for a large island its forces and
    // zones, which spare the next evaluation (all of it while no zone changes).
    trial = evaluate_primal_trial(alpha, large, rows, w);
    rows_walked = large;
    const float trial_gauss = current.gauss + alpha * a + b * (alpha * (alpha * 0.5f));
    current.cost = trial_gauss + trial.constraint_cost;
    accept_step(alpha, w);
    friction.step_taken(alpha == 1.0f);
    current.gauss = trial_gauss;
    reuse_mode = large && trial.hessian_unchanged;
    if (reuse_mode) gradient_after_trial(rows, w);
    ++out.iterations;
    if (out.iterations == options.max_iterations) {
      skip_final_evaluation = reuse_mode;
      break;
    }
  }
  if (out.converged) return out;
  // Every other exit, a limit of 0 included, decides convergence by one more step.
  current.hessian_unchanged = true;
  if (!skip_final_evaluation) current = evaluate_primal_full(v_free, rows, w);
  const bool moved = friction.settle(w.uni_forces);
  if (moved) current = evaluate_primal_full(v_free, rows, w);
  if (newton_step(w, current.hessian_unchanged)) {
    out.residual = largest_magnitude(w.step);
    out.converged = out.residual < options.tolerance && !moved;
  } else {
    out.converged = false;
  }
  return out;
}

/// The solve's row impulses into the system's `eq_lambda` and `lambda`.
void copy_forces(std::span<const float> eq_forces, std::span<const float> uni_forces,
                 common::ImpulseDynamicSystem& system) {
  check_copy_len(system.eq_lambda.size(), eq_forces.size());
  check_copy_len(system.lambda.size(), uni_forces.size());
  std::copy(eq_forces.begin(), eq_forces.end(), system.eq_lambda.begin());
  std::copy(uni_forces.begin(), uni_forces.end(), system.lambda.begin());
}

}  // namespace

IslandSolveResult solve_primal_newton(common::ImpulseDynamicSystem& system, SolverBackend backend,
                                      const common::HandedOnLongBlock* handed_on) {
  system.validate();
  auto& pools = system.object_pools();
  const std::uint64_t n = system.num_dofs();
  constraint::UnilateralConstraintsView no_rows;
  no_rows.J_uni.ncols = n;
  const constraint::UnilateralConstraintsView uni = system.unilateral.value_or(no_rows);
  const std::uint64_t n_uni = uni.num_rows();
  const std::uint64_t n_eq = system.num_equality();
  if (n_uni + n_eq == 0) return common::solve_without_rows(system);
  const float dt = system.dt;
  const bool sparse = backend == SolverBackend::Sparse;

  std::optional<tarven_utils::mem::object::Guard<PrimalWorkspacePool>> dense_pool;
  std::optional<tarven_utils::mem::object::Guard<primal_newton_sparse::SparseWorkspacePool>> sparse_pool;
  if (sparse)
    sparse_pool.emplace(ObjectPools::take<primal_newton_sparse::SparseWorkspacePool>(pools));
  else
    dense_pool.emplace(ObjectPools::take<PrimalWorkspacePool>(pools));

  // v_free = H⁻¹·(M₀·w + dt·(f − c)), w = v + dt·x, H the damped (and raised) M₀, formed as
  // w + H⁻¹·r with r = dt·(f − c) − (H − M₀)·w: through M₀·w and back, w came out rounded
  // at every DOF of a mass other than a power of two, and at every contact step the bodies'
  // velocities took that rounding, 90 % of the angular momentum an impact lost in 80 ms.
  check_same_len(system.explicit_acceleration.size(), n);
  auto w = ObjectPools::take_sized<std::vector<float>>(pools, n);
  auto r = ObjectPools::take_sized<std::vector<float>>(pools, n);
  auto v_free = ObjectPools::take_sized<std::vector<float>>(pools, n);
  for (std::uint64_t i = 0; i < n; ++i) (*w)[i] = system.v[i] + dt * system.explicit_acceleration[i];
  check_len_at_least(system.explicit_force.size(), n);
  check_len_at_least(system.bias_force.size(), n);
  for (std::uint64_t i = 0; i < n; ++i) (*r)[i] = dt * (system.explicit_force[i] - system.bias_force[i]);
  const bool damped = system.joint_damping || system.damping.num_forces() > 0;
  if (damped) {
    algebra_sparse::ops::mul_bd_vec<float>(system.inertia.as_view(), *w, *v_free);
    for (std::uint64_t i = 0; i < n; ++i) (*r)[i] += (*v_free)[i];
  }
  auto long_chains = ObjectPools::take<common::LongChainFreeVelocity>(pools);
  long_chains->keep_undamped(system);
  if (system.joint_damping) common::apply_joint_damping(system.inertia, *system.joint_damping, dt);
  if (system.damping.num_forces() > 0)
    common::apply_generalized_damping(system.inertia, system.parents, system.damping, dt);
  long_chains->keep_damped(system);
  if (damped) {
    algebra_sparse::ops::mul_bd_vec<float>(system.inertia.as_view(), *w, *v_free);
    for (std::uint64_t i = 0; i < n; ++i) (*r)[i] -= (*v_free)[i];
  }

  CachedPrimalWorkspace* workspace = nullptr;
  primal_newton_sparse::SparseWorkspace* sparse_workspace = nullptr;
  if (sparse) {
    sparse_workspace = &(*sparse_pool)->prepare_effective_mass(n, n_eq, n_uni, system.inertia.values,
                                                              system.inertia.block_row_offsets);
  } else {
    workspace = &(*dense_pool)->workspace(n, n_eq, n_uni);
    // One block of all n rows overwrites the whole matrix: only between several blocks
    // do entries stay zero.
    const std::span<const std::uint64_t> block_rows = system.inertia.block_row_offsets;
    if (block_rows.size() != 2 || block_rows.back() != n) workspace->mass.setZero();
    system.inertia.as_view().for_each_block([&](std::uint64_t row_start, std::uint64_t row_end, const auto& block) {
      const Index size = static_cast<Index>(row_end - row_start);
      workspace->mass.block(static_cast<Index>(row_start), static_cast<Index>(row_start), size, size) = block;
    });
  }

  // A pivot raised in the inversion is added to the mass copies too, so that the cost's
  // mass is the matrix inverted.
  auto raises = ObjectPools::take_sized<std::vector<float>>(pools, n);
  auto shifted_blocks = ObjectPools::take_sized<std::vector<std::uint64_t>>(pools, 0);
  system.singular_inertia_dof =
      common::invert_diag_inertia_matrix(system.inertia, system.parents, pools, *raises, &*shifted_blocks);
  if (system.singular_inertia_dof && workspace != nullptr) {
    for (std::uint64_t k = 0; k < n; ++k) workspace->mass(static_cast<Index>(k), static_cast<Index>(k)) += (*raises)[k];
  }
  if (system.singular_inertia_dof && sparse_workspace != nullptr) {
    common::add_pivot_raises({sparse_workspace->effective_mass.values, system.inertia.block_row_offsets,
                              system.inertia.block_element_offsets, system.inertia.row_to_block},
                             *raises);
  }
  if (system.singular_inertia_dof) {
    for (std::uint64_t k = 0; k < n; ++k) (*r)[k] -= (*raises)[k] * (*w)[k];
  }
  algebra_sparse::ops::mul_bd_vec<float>(system.inertia.as_view(), *r, *v_free);
  for (std::uint64_t i = 0; i < n; ++i) (*v_free)[i] += (*w)[i];
  if (!shifted_blocks->empty()) long_chains->refine(system, *shifted_blocks, *v_free);
  common::free_velocity_of_long_blocks_in_double(system, *v_free, handed_on);

  std::optional<dump::PendingDump> pending_dump =
      dump::prepare_solver_dump(sparse ? "primal_newton_sparse" : "primal_newton", system.options, *v_free, system.v,
                                system.inertia.as_view(), system.equality, uni, system.lambda, system.eq_lambda, dt);

  IslandSolveResult result;
  // The incoming impulses seed the friction bounds: a contact that keeps its load
  // from the last step needs no bound to move. The cost is convex, so Newton may
  // start anywhere: from the start-of-step velocity when that costs less than v_free,
  // as it does for bodies at rest on contacts, and for a large island from the
  // minimum under the zones those impulses held, when that costs less still.
  auto model = ObjectPools::take<ConstraintModel>(pools);
  model->prepare(system.equality, uni, system.inertia.as_view(), system.v, system.lambda);
  NewtonOutcome outcome;
  if (sparse) {
    primal_newton_sparse::SparseWorkspace& w =
        primal_newton_sparse::prepare_sparse_system(**sparse_pool, n, system.equality, uni);
    const float cost_at_start =
        primal_newton_sparse::evaluate_sparse_cost(w, *v_free, system.v, system.equality, uni, *model);
    std::vector<float> velocity =
        cost_at_start < primal_newton_sparse::evaluate_sparse_cost(w, *v_free, *v_free, system.equality, uni, *model)
            ? std::vector<float>(system.v.begin(), system.v.end())
            : *v_free;
    primal_newton_sparse::SparseSolveResult solved = primal_newton_sparse::solve_primal_system_sparse(
        w, *v_free, velocity, system.equality, uni, *model, system.options.max_iterations,
        system.options.tolerance);
    velocity = std::move(solved.velocity);
    outcome = NewtonOutcome{solved.iterations, solved.residual, solved.converged};
    copy_forces(w.eq_forces, w.uni_forces, system);
    write_velocity_state(system.v, system.acceleration, velocity, dt);
    (*sparse_pool)->reaccount();
  } else {
    const PrimalRows rows{system.equality, uni, *model};
    workspace->factor_cache.valid = false;
    const float cost_at_start = evaluate_primal_cost(*v_free, system.v, rows, *workspace);
    const float cost_at_free = evaluate_primal_cost(*v_free, *v_free, rows, *workspace);
    std::span<const float> start = cost_at_start < cost_at_free ? std::span<const float>(system.v)
                                                                : std::span<const float>(*v_free);
    // The residual cache holds the residuals of the velocity costed last, which the
    // zones' minimum (of v_free's) and the first evaluation (of the start's) take.
    std::span<const float> residuals_of = *v_free;
    // Where the start's rows already hold those zones, its first Newton step lands on that
    // minimum. The zones' minimum leaves its factor cached, for the first evaluation to follow.
    // Only a large island takes the vector it is built in; `start` may view it until the solve ends.
    std::optional<Guard<std::vector<float>>> modelled;
    if (n >= kFactorCacheMinDofs && !impulse_zones_hold_at(start, rows, system.lambda)) {
      modelled.emplace(ObjectPools::take_sized<std::vector<float>>(pools, n));
      std::vector<float>& zones_start = **modelled;
      if (zone_model_start(*v_free, rows, system.lambda, *workspace, zones_start)) {
        residuals_of = zones_start;
        if (evaluate_primal_cost(*v_free, zones_start, rows, *workspace) < std::min(cost_at_start, cost_at_free))
          start = zones_start;
      }
    }
    workspace->plan.residuals_valid = start.data() == residuals_of.data();
    FollowedFrictionBounds friction(*model, uni);
    outcome = dense_newton(*v_free, rows, system.options, *workspace, friction, start);
    copy_forces(workspace->eq_forces, workspace->uni_forces, system);
    write_velocity_state(system.v, system.acceleration, workspace->v, dt);
  }
  const IterationResult iteration{outcome.iterations, outcome.residual, !outcome.converged};
  if (n_eq > 0) result.equality_iter_result = iteration;
  if (n_uni > 0) result.unilateral_iter_result = iteration;
  result.num_equality = n_eq;
  result.num_unilateral = n_uni;
  dump::finish_solver_dump(std::move(pending_dump), system.v, system.lambda, system.eq_lambda, result);
  return result;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
