#include "tarvensim_core/algorithm/impulse_method/solver/sparse/solve_sparse.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "algebra_sparse/ops.hpp"
#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/damping.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/immovable_rows.hpp"
#include "algorithm/impulse_method/solver/common/immovable_before_inverse.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_backup.hpp"
#include "algorithm/impulse_method/solver/common/long_block_in_double.hpp"
#include "algorithm/impulse_method/solver/common/solve_without_rows.hpp"
#include "algorithm/impulse_method/solver/common/long_chain_free_velocity.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/restitution_reference.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/regularized_inverse_mass.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/sparse/impulse_response_cache.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/sparse/precompute_w_scratch.hpp"
#include "response_runs.hpp"
#include "sweep_rows.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

namespace {

using common::ImpulseDynamicSystem;
using common::SolverType;
using constraint::EqualityConstraintsView;
using constraint::UnilateralConstraintsView;
using tarven_utils::mem::object::Guard;
using tarven_utils::mem::object::ObjectPools;
using FloatScratch = Guard<std::vector<float>>;

/// Impulse changes at or below this leave the velocity alone; a NaN change is applied,
/// so that an impulse that is no longer finite shows in the velocity.
constexpr float kMinVelocityUpdate = 1e-12f;

/// Relaxation of unilateral row i: PGS 1; PVSOR 1 on friction rows and 0.5 on the
/// others; PSOR the options' factor as given.
class UnilateralRelaxation {
public:
  explicit UnilateralRelaxation(const common::SolverOptions& options) : options_(options) {
    if (options.solver_type == SolverType::Newton)
      tarven_utils::fault(
          "internal error: entered unreachable code: Newton must be dispatched before the sparse PGS backend");
  }

  /// Whether every row's factor is 1 (PGS).
  bool unit() const { return options_.solver_type == SolverType::PGS; }

  float omega(const UnilateralConstraintsView& rows, std::uint64_t i) const {
    switch (options_.solver_type) {
      case SolverType::PVSOR:
        return rows.uni_tangent_friction[i].present != 0 ? 1.0f : 0.5f;
      case SolverType::PSOR:
        return options_.relaxation;
      default:
        return 1.0f;
    }
  }

private:
  const common::SolverOptions& options_;
};

/// Impulse bounds of unilateral row i: [−μ·λ_m, μ·λ_m] for a friction row with
/// normal row m (λ_m as it is now), the row's stored bounds otherwise.
inline std::pair<float, float> bounds(const UnilateralConstraintsView& rows, std::span<const float> lambda, std::uint64_t i) {
  const auto& friction = rows.uni_tangent_friction[i];
  if (friction.present != 0) {
    const float t = tarven_utils::at_checked(lambda, friction.normal_row) * friction.mu;
    return {-t, t};
  }
  return {rows.uni_lambda_lower_bound[i], rows.uni_lambda_upper_bound[i]};
}

/// The impulse of unilateral row i whose bounds (lo, hi) are unordered: NaN for a
/// friction row whose normal impulse is no longer finite (an island whose products
/// overflowed); any other pair breaks the row builders' invariant and faults as
/// `checked_clamp` does.
[[gnu::noinline, gnu::cold]] float impulse_without_bounds(const UnilateralConstraintsView& rows, std::uint64_t i,
                                                          float lo, float hi) {
  if (rows.uni_tangent_friction[i].present != 0 && !std::isfinite(hi)) return std::numeric_limits<float>::quiet_NaN();
  tarven_utils::unordered_clamp_bounds(lo, hi);
}

/// y raised to lo, then lowered to hi, for ordered bounds (a NaN y stays NaN). Two selects
/// (`maxss`, `minss`) rather than branches: whether a row sits at a bound goes either way
/// from row to row, and a branch taken wrongly waits as long as the row's own chain.
inline float clamp_ordered(float y, float lo, float hi) {
  const float raised = lo > y ? lo : y;
  return hi < raised ? hi : raised;
}

/// How one kind of rows ended its last sweep.
struct SweepOutcome {
  float residual = 0.0f;
  bool converged = true;
  /// False when the sweep stopped at a row without bounds (`impulse_without_bounds`).
  bool finite = true;

  /// Folds in one row's change d against its tolerance/W′ (a NaN d is ignored by
  /// the residual and fails convergence).
  void add(float d, float tolerance_over_w) {
    // The residual is never NaN, so fmax(residual, d) is this comparison, which skips a NaN d.
    if (residual < d) residual = d;
    converged = converged && d <= tolerance_over_w;
  }
};

/// The island after set-up: the free velocity in `v`, H inverted, the response
/// caches and per-row precomputed values ready; the rows of J and of the caches
/// (H⁻¹·Jᵀ) checked against `v` once for all sweeps.
struct SparseIsland {
  ImpulseDynamicSystem& system;
  UnilateralConstraintsView uni;
  const EqualityConstraintsView& eq;
  std::span<float> v;
  SweepRows eq_rows;
  ResponseRuns eq_response;
  SweepRows uni_rows;
  ResponseRuns uni_response;
  const PrecomputeWScratch& w;

  SparseIsland(ImpulseDynamicSystem& system, const UnilateralConstraintsView& uni, const EqualityConstraintsView& eq,
               std::span<float> v, const ImpulseResponseCache& eq_cache, const ImpulseResponseCache& uni_cache,
               const PrecomputeWScratch& w)
      : system(system),
        uni(uni),
        eq(eq),
        v(v),
        eq_rows(SweepRows::of(eq.J_eq, v.size())),
        eq_response(eq_cache, v.size()),
        uni_rows(SweepRows::of(uni.J_uni, v.size())),
        uni_response(uni_cache, v.size()),
        w(w) {}

  // The sweeps stay out of line: inlined into the set-up, they left too few registers
  // to keep a row's running dot product out of memory.
  [[gnu::noinline]] SweepOutcome sweep_equality() const {
    SweepOutcome outcome;
    for (std::uint64_t i = 0; i < eq.num_rows(); ++i) {
      const float r = eq_rows.dot(i, v.data());
      const float old_lambda = system.eq_lambda[i];
      const float new_lambda = (w.eq_w[i] * old_lambda + (-eq.eq_position_error[i] - r)) / w.eq_w_prime[i];
      system.eq_lambda[i] = new_lambda;
      const float d = std::fabs(new_lambda - old_lambda);
      if (!(d <= kMinVelocityUpdate)) eq_response.add_to(i, new_lambda - old_lambda, v.data());
      outcome.add(d, w.eq_tolerance_over_w[i]);
    }
    return outcome;
  }

  SweepOutcome sweep_unilateral(const UnilateralRelaxation& relaxation) const {
    return relaxation.unit() ? sweep_unilateral_rows<true>(relaxation) : sweep_unilateral_rows<false>(relaxation);
  }

  /// With kUnit (PGS) the row's impulse is g itself: λ + (g − λ), the relaxed form with the
  /// factor 1 left out, put a subtraction and an addition on the chain from row to row.
  template <bool kUnit>
  [[gnu::noinline]] SweepOutcome sweep_unilateral_rows(const UnilateralRelaxation& relaxation) const {
    // The loop reads the island through locals: its stores into λ and v may alias the
    // island's members for all the compiler knows, which would reload them every row.
    const SweepRows jacobian = uni_rows;
    const ResponseRuns response = uni_response;
    float* const x = v.data();
    float* const lambda = system.lambda.data();
    const UnilateralRowTerms* const terms = w.uni_terms.data();
    const std::uint64_t rows = uni.num_rows();
    SweepOutcome outcome;
    if (rows == 0) return outcome;
    // r = J_i·v. Row i + 1's sum is taken before row i moves v, and row i's move added to it
    // as Δλ_i·W_{i+1,i}: the next row waits for row i's impulse through a product and an
    // addition, not through v's stores and the sum.
    float r = jacobian.dot_in_partial_sums(0, x);
    for (std::uint64_t i = 0; i < rows; ++i) {
      const UnilateralRowTerms& row = terms[i];
      const float next_r = i + 1 < rows ? jacobian.dot_in_partial_sums(i + 1, x) : 0.0f;
      // A friction row's normal row was checked against λ by the warm start's projection.
      float lo;
      float hi;
      if (row.friction != 0) {
        hi = lambda[row.normal_row] * row.mu;
        lo = -hi;
      } else {
        lo = row.lower;
        hi = row.upper;
      }
      const float old_lambda = lambda[i];
      // g = (−reference_i + W_i·λ_old − r)/W′_i: r, which waits for the row before, comes last.
      const float g = (row.rhs + row.w * old_lambda - r) * row.inverse_w_prime;
      const float y = kUnit ? g : old_lambda + relaxation.omega(uni, i) * (g - old_lambda);
      // Leaving the loop on unordered bounds, rather than rejoining it, keeps the
      // row's path as short as a clamp that can only fault.
      if (!(lo <= hi)) return stop_at_row_without_bounds(i, lo, hi, outcome);
      const float new_lambda = clamp_ordered(y, lo, hi);
      lambda[i] = new_lambda;
      const float change = new_lambda - old_lambda;
      const float d = std::fabs(change);
      r = next_r;
      if (!(d <= kMinVelocityUpdate)) {
        response.add_to(i, change, x);
        r += change * row.w_next;
      }
      outcome.add(d, row.tolerance_over_w);
    }
    return outcome;
  }

  /// Ends a sweep at unilateral row i, whose bounds are unordered: the row takes
  /// `impulse_without_bounds` (NaN, or a fault), and its NaN change goes into the
  /// velocity of the DOFs the row moves, for the step's instability check.
  [[gnu::noinline, gnu::cold]] SweepOutcome stop_at_row_without_bounds(std::uint64_t i, float lo, float hi,
                                                                       SweepOutcome outcome) const {
    const float impulse = impulse_without_bounds(uni, i, lo, hi);
    uni_response.add_to(i, impulse - system.lambda[i], v.data());
    system.lambda[i] = impulse;
    outcome.converged = false;
    outcome.finite = false;
    return outcome;
  }
};

/// v_free = (H + dt·D)⁻¹·(H·(v_in + dt·x) + dt·(f − c)) into `v_free`; H is left
/// damped and inverted. With `before_inverse`, false where it handed the island on before a
/// long block's inverse (`v_free` and H are then not to be read), that block's free
/// velocity in `kept`.
bool free_velocity(ImpulseDynamicSystem& system, std::vector<float>& v_free, std::vector<float>& p,
                   common::BeforeLongBlockInverse* before_inverse, common::HandedOnLongBlock* kept) {
  const float dt = system.dt;
  check_same_len(system.v.size(), system.explicit_acceleration.size());
  for (std::size_t k = 0; k < v_free.size(); ++k) v_free[k] = system.v[k] + dt * system.explicit_acceleration[k];
  algebra_sparse::ops::mul_bd_vec<float>(system.inertia.as_view(), v_free, p);
  auto long_chains = ObjectPools::take<common::LongChainFreeVelocity>(system.object_pools());
  long_chains->keep_undamped(system);
  if (system.joint_damping) common::apply_joint_damping(system.inertia, *system.joint_damping, dt);
  if (system.damping.num_forces() > 0)
    common::apply_generalized_damping(system.inertia, system.parents, system.damping, dt);
  long_chains->keep_damped(system);
  auto shifted_blocks = ObjectPools::take_sized<std::vector<std::uint64_t>>(system.object_pools(), 0);
  // A long chain held in double precision is inverted there, with its free velocity (the
  // product below leaves its entries to that).
  const bool in_double = !system.inertia_in_double.empty();
  system.singular_inertia_dof =
      common::invert_diag_inertia_matrix(system.inertia, system.parents, system.object_pools(), {}, &*shifted_blocks,
                                         in_double);
  check_same_len(system.explicit_force.size(), system.bias_force.size());
  check_same_len(p.size(), system.explicit_force.size());
  for (std::size_t k = 0; k < p.size(); ++k) p[k] += dt * (system.explicit_force[k] - system.bias_force[k]);
  algebra_sparse::ops::mul_bd_vec<float>(system.inertia.as_view(), p, v_free);
  if (!shifted_blocks->empty()) long_chains->refine(system, *shifted_blocks, v_free);
  return !in_double || common::free_velocity_and_inverse_of_long_blocks_in_double(system, v_free, before_inverse, kept);
}

/// W, W′ and tolerance/W′ of every row of one kind, with its response cache: W′ = W·s + a,
/// or with floors f (one a row) `regularized_inverse_mass`(W, s, a, f). Returns false, with
/// nothing formed to read, when a row is immovable with its floor (`common::is_immovable`):
/// the rows with a floor are formed first (in `floored_rows`), so that such a row is found
/// before the others' responses.
bool precompute_rows(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse_inertia,
                     const algebra_sparse::csm::CsrMatrixView<float>& jacobian, std::span<const float> scale,
                     std::span<const float> add, std::span<const float> floor, float tolerance, std::vector<float>& w,
                     std::vector<float>& w_prime, std::vector<float>& tolerance_over_w, ImpulseResponseCache& cache,
                     ImpulseResponseCache& floored_rows) {
  const std::uint64_t rows = jacobian.nrows();
  w.assign(rows, 0.0f);
  if (build_impulse_response_cache_to_immovable(inverse_inertia, jacobian, floor, w, cache, floored_rows)) return false;
  w_prime.assign(rows, 0.0f);
  tolerance_over_w.assign(rows, 0.0f);
  check_len_at_least(scale.size(), rows);
  check_len_at_least(add.size(), rows);
  for (std::uint64_t i = 0; i < rows; ++i) {
    w_prime[i] = floor.empty() ? w[i] * scale[i] + add[i]
                               : common::regularized_inverse_mass(w[i], scale[i], add[i], floor[i]);
    tolerance_over_w[i] = tolerance / w_prime[i];
  }
  return true;
}

}  // namespace

std::optional<IslandSolveResult> solve_sparse(ImpulseDynamicSystem& system, common::HandedOnLongBlock* kept) {
  system.validate();
  const UnilateralRelaxation relaxation(system.options);
  auto& pools = system.object_pools();
  const std::uint64_t n = system.num_dofs();
  const UnilateralConstraintsView uni = system.unilateral.value_or(UnilateralConstraintsView{});
  const EqualityConstraintsView& eq = system.equality;
  const std::uint64_t m_u = uni.num_rows();
  const std::uint64_t m_e = eq.num_rows();
  check_len_at_least(system.lambda.size(), m_u);
  check_len_at_least(system.eq_lambda.size(), m_e);
  if (m_u + m_e == 0) return common::solve_without_rows(system);

  std::optional<common::InertiaBackup> backup;
  if (common::has_floored_rows(uni.uni_inv_eff_mass_floor)) backup = common::InertiaBackup::of(system);
  FloatScratch v = ObjectPools::take_sized<std::vector<float>>(pools, n);
  FloatScratch p = ObjectPools::take_sized<std::vector<float>>(pools, n);
  common::ImmovableBeforeInverse immovable(uni, pools);
  if (!free_velocity(system, *v, *p, backup ? &immovable : nullptr, kept)) {
    backup->restore(system);
    return std::nullopt;
  }

  auto w = ObjectPools::take<PrecomputeWScratch>(pools);
  auto eq_cache = ObjectPools::take<ImpulseResponseCache>(pools);
  auto uni_cache = ObjectPools::take<ImpulseResponseCache>(pools);
  auto floored_rows = ObjectPools::take<ImpulseResponseCache>(pools);
  const auto inverse_inertia = system.inertia.as_view();
  const float tolerance = system.options.tolerance;
  // The unilateral rows first: an immovable one hands the island on as soon as the W of the
  // rows with floors are known, before the other rows' responses and the equality rows'
  // (the two kinds' are independent).
  if (!precompute_rows(inverse_inertia, uni.J_uni, uni.uni_inv_eff_mass_scale, uni.uni_inv_eff_mass_add,
                       uni.uni_inv_eff_mass_floor, tolerance, w->uni_w, w->uni_w_prime, w->uni_tolerance_over_w,
                       *uni_cache, *floored_rows)) {
    tarven_utils::check(backup.has_value(), "backup.is_some()");
    backup->restore(system);
    return std::nullopt;
  }
  precompute_rows(inverse_inertia, eq.J_eq, eq.eq_inv_eff_mass_scale, eq.eq_inv_eff_mass_add, {}, tolerance, w->eq_w,
                  w->eq_w_prime, w->eq_tolerance_over_w, *eq_cache, *floored_rows);
  w->uni_w_next.assign(m_u, 0.0f);
  next_row_couplings(uni.J_uni, *uni_cache, w->uni_w_next);
  // The sweep's row terms, restitution measured on the velocity before the solve.
  w->uni_terms.resize(m_u);
  check_len_at_least(uni.uni_position_error.size(), m_u);
  for (std::uint64_t i = 0; i < m_u; ++i) {
    const constraint::TangentFriction& friction = uni.uni_tangent_friction[i];
    w->uni_terms[i] = {-common::restitution_reference(uni.uni_position_error[i], uni.uni_bounciness[i],
                                                      uni.J_uni.row(i).dot(system.v)),
                       w->uni_w[i],
                       1.0f / w->uni_w_prime[i],
                       w->uni_tolerance_over_w[i],
                       uni.uni_lambda_lower_bound[i],
                       uni.uni_lambda_upper_bound[i],
                       friction.mu,
                       w->uni_w_next[i],
                       friction.present != 0 ? 1u : 0u,
                       friction.normal_row};
  }

  // Warm start: project the unilateral impulses, then apply all impulses.
  for (std::uint64_t i = 0; i < m_u; ++i) {
    const auto [lo, hi] = bounds(uni, system.lambda, i);
    system.lambda[i] = lo <= hi ? clamp_ordered(system.lambda[i], lo, hi) : impulse_without_bounds(uni, i, lo, hi);
  }
  warm_start_apply(*eq_cache, system.eq_lambda, *v);
  warm_start_apply(*uni_cache, system.lambda, *v);

  const SparseIsland island{system, uni, eq, *v, *eq_cache, *uni_cache, *w};
  std::uint64_t iterations = 0;
  SweepOutcome eq_outcome{0.0f, m_e == 0};
  SweepOutcome uni_outcome{0.0f, m_u == 0};
  const std::uint64_t max_iterations = system.options.max_iterations;
  while (iterations < max_iterations) {
    eq_outcome = island.sweep_equality();
    uni_outcome = island.sweep_unilateral(relaxation);
    ++iterations;
    if ((eq_outcome.converged && uni_outcome.converged) || !uni_outcome.finite) break;
  }

  IslandSolveResult result;
  result.equality_iter_result = {iterations, eq_outcome.residual, !eq_outcome.converged};
  result.unilateral_iter_result = {iterations, uni_outcome.residual, !uni_outcome.converged};

  check_copy_len(system.acceleration.size(), n);
  for (std::uint64_t k = 0; k < n; ++k) system.acceleration[k] = ((*v)[k] - system.v[k]) / system.dt;
  for (std::uint64_t k = 0; k < n; ++k) system.v[k] = (*v)[k];

  result.num_equality = m_e;
  result.num_unilateral = m_u;
  return result;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse
