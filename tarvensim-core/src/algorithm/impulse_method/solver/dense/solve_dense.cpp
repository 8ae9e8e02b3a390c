#include "tarvensim_core/algorithm/impulse_method/solver/dense/solve_dense.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "algebra_sparse/ops.hpp"
#include "algorithm/impulse_method/check.hpp"
#include "linear_equation_solver/gauss_seidel.hpp"
#include "linear_equation_solver/gauss_seidel_sweeps.hpp"
#include "linear_equation_solver/lcp.hpp"
#include "linear_equation_solver/linear_equations.hpp"
#include "linear_equation_solver/sor.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/damping.hpp"
#include "algorithm/impulse_method/solver/common/immovable_before_inverse.hpp"
#include "algorithm/impulse_method/solver/common/solve_without_rows.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/immovable_rows.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_backup.hpp"
#include "algorithm/impulse_method/solver/common/long_block_in_double.hpp"
#include "algorithm/impulse_method/solver/common/long_chain_free_velocity.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/restitution_reference.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/scale_add_diag_elements.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dense/compute_tol0.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dense/dense_inverse.hpp"
#include "kept_unilateral_matrix.hpp"
#include "pooled_dense.hpp"
#include "row_products.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/sparse/solve_sparse.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

using algebra_sparse::DMatrix;
using algebra_sparse::DVector;
using common::ImpulseDynamicSystem;
using common::SolverType;
using lin_eq_solver::StepStatus;
using tarven_utils::mem::object::ObjectPools;
using tarven_utils::mem::object::ObjectPoolsCell;

Eigen::Map<const DVector<float>> as_vector(std::span<const float> values) {
  return {values.data(), static_cast<Eigen::Index>(values.size())};
}

/// `rows` entries of `values` as a vector; a shorter span faults like a vector sum.
Eigen::Map<const DVector<float>> row_vector(std::span<const float> values, std::uint64_t rows) {
  check_same_len(values.size(), rows);
  return as_vector(values);
}

/// Takes steps until one converges, one is non-finite or `max_iterations` were
/// taken. `step` returns (residual, status) of one sweep.
template <class Step>
IterationResult iterate(std::uint64_t max_iterations, Step&& step) {
  if (max_iterations == 0) return {};
  float previous_residual = 0.0f;
  for (std::uint64_t k = 0;; ++k) {
    const auto [residual, status] = step();
    if (status == StepStatus::NonFinite) return {k + 1, previous_residual, true};
    if (status == StepStatus::Converged) return {k + 1, residual, false};
    if (k + 1 == max_iterations) return {max_iterations, residual, false};
    previous_residual = residual;
  }
}

/// to ← from, member by member: `IterationResult`'s tail padding may hold another object's
/// members, so that a whole assignment copies its 13 bytes in two overlapping moves, whose
/// loads wait for the result's members, stored one at a time, to reach the cache.
void assign(IterationResult& to, const IterationResult& from) {
  // Bound by name, so that a member added to the result fails to compile here.
  const auto& [num_iter, residual, discoverage] = from;
  to.num_iter = num_iter;
  to.residual = residual;
  to.discoverage = discoverage;
}

/// Whether H's blocks cover all of its rows: `mul_bd_vec` writes the rows of its blocks from
/// row 0 on, so that when the first block starts there it writes every entry of its product.
bool blocks_cover_rows(const ImpulseDynamicSystem& system) {
  const auto offsets = system.inertia.block_row_offsets;
  return offsets.empty() || offsets.front() == 0;
}

/// y ← H⁻¹·x, zeros outside H's blocks, as a product would leave them.
void inverse_inertia_apply_into(const ImpulseDynamicSystem& system, std::span<const float> x, std::span<float> y) {
  if (!blocks_cover_rows(system)) std::fill(y.begin(), y.end(), 0.0f);
  algebra_sparse::ops::mul_bd_vec<float>(system.inertia.as_view(), x, y);
}

/// The pooled vector of H⁻¹·x (zeros outside H's blocks, as a product would leave them).
PooledVector inverse_inertia_apply(const ImpulseDynamicSystem& system, DenseArena& arena, std::span<const float> x) {
  const std::uint64_t n = system.inertia.nrows();
  PooledVector y = blocks_cover_rows(system) ? PooledVector::for_overwrite(arena, n) : PooledVector(arena, n);
  algebra_sparse::ops::mul_bd_vec<float>(system.inertia.as_view(), x, y.span());
  return y;
}

/// The largest mass-group block of the island.
std::uint64_t largest_block(const ImpulseDynamicSystem& system) {
  std::uint64_t largest = 0;
  const auto offsets = system.inertia.block_row_offsets;
  for (std::size_t k = 1; k < offsets.size(); ++k) largest = std::max(largest, offsets[k] - offsets[k - 1]);
  return largest;
}

/// v_free = (H + dt·D)⁻¹·(H·(v + dt·x) + dt·(f − c)); H is left damped and inverted. With
/// `before_inverse`, nullopt where it handed the island on before a long block's inverse (H is
/// then not to be read).
std::optional<PooledVector> free_velocity(ImpulseDynamicSystem& system, DenseArena& arena,
                                          common::BeforeLongBlockInverse* before_inverse) {
  const float dt = system.dt;
  check_same_len(system.v.size(), system.explicit_acceleration.size());
  PooledVector w = PooledVector::for_overwrite(arena, system.v.size());
  // Entry by entry, as the vector expression forms each, in a plain loop: the vectors are
  // short (six entries for a free body), too short for the expression's alignment handling.
  for (std::size_t k = 0; k < system.v.size(); ++k) (*w)[k] = system.v[k] + dt * system.explicit_acceleration[k];
  PooledVector p = inverse_inertia_apply(system, arena, w.span());
  // Only blocks of at least LongChainFreeVelocity::kRows rows are kept and refined, so an
  // island without one takes neither the kept blocks nor the list of shifted ones.
  using LongChains = tarven_utils::mem::object::Guard<common::LongChainFreeVelocity>;
  using ShiftedBlocks = tarven_utils::mem::object::Guard<std::vector<std::uint64_t>>;
  std::optional<LongChains> long_chains;
  std::optional<ShiftedBlocks> shifted_blocks;
  if (largest_block(system) >= common::LongChainFreeVelocity::kRows) {
    long_chains.emplace(ObjectPools::take<common::LongChainFreeVelocity>(system.object_pools()));
    shifted_blocks.emplace(ObjectPools::take_sized<std::vector<std::uint64_t>>(system.object_pools(), 0));
    (*long_chains)->keep_undamped(system);
  }
  if (system.joint_damping) common::apply_joint_damping(system.inertia, *system.joint_damping, dt);
  if (system.damping.num_forces() > 0)
    common::apply_generalized_damping(system.inertia, system.parents, system.damping, dt);
  if (long_chains) (*long_chains)->keep_damped(system);
  // A long chain held in double precision is inverted there, with its free velocity (the
  // product below leaves its entries to that).
  const bool in_double = !system.inertia_in_double.empty();
  std::vector<std::uint64_t>* const shifted = shifted_blocks ? &**shifted_blocks : nullptr;
  system.singular_inertia_dof =
      system.gathered_inverses.empty()
          ? common::invert_diag_inertia_matrix(system.inertia, system.parents, system.object_pools(), {}, shifted,
                                               in_double)
          : common::invert_diag_inertia_matrix_taking(system.inertia, system.parents, system.object_pools(),
                                                      system.gathered_inverses, shifted, in_double);
  check_same_len(system.explicit_force.size(), system.bias_force.size());
  check_same_len(static_cast<std::uint64_t>(p->size()), system.explicit_force.size());
  for (std::size_t k = 0; k < system.explicit_force.size(); ++k)
    (*p)[k] = (*p)[k] + dt * (system.explicit_force[k] - system.bias_force[k]);
  // v_free = H⁻¹·p in w's storage, w being spent.
  PooledVector& v_free = w;
  inverse_inertia_apply_into(system, p.span(), v_free.span());
  if (shifted_blocks && !(*shifted_blocks)->empty()) (*long_chains)->refine(system, **shifted_blocks, v_free.span());
  if (in_double && !common::free_velocity_and_inverse_of_long_blocks_in_double(system, v_free.span(), before_inverse, nullptr))
    return std::nullopt;
  return w;
}

/// The pooled product A·B, evaluated as Eigen evaluates a product into a new matrix.
template <class A, class B>
PooledMatrix times(DenseArena& arena, const A& a, const B& b) {
  PooledMatrix product =
      PooledMatrix::for_overwrite(arena, static_cast<std::uint64_t>(a.rows()), static_cast<std::uint64_t>(b.cols()));
  product->noalias() = a * b;
  return product;
}

/// The pooled product A·x of a matrix and a vector.
template <class A, class X>
PooledVector apply(DenseArena& arena, const A& a, const X& x) {
  PooledVector product = PooledVector::for_overwrite(arena, static_cast<std::uint64_t>(a.rows()));
  product->noalias() = a * x;
  return product;
}

/// The step the solver type asks for, run on the unilateral problem (Newton was
/// turned away by `check_solver_type`); Gauss–Seidel through `gauss_seidel`, the sweeps
/// of that problem.
/// Whether the unilateral rows are swept by projected Gauss–Seidel (every type but the SOR ones).
bool sweeps_by_gauss_seidel(const common::SolverOptions& options) {
  return options.solver_type != SolverType::PVSOR && options.solver_type != SolverType::PSOR;
}

/// One sweep of the unilateral rows; `gauss_seidel` holds the sweeps where
/// `sweeps_by_gauss_seidel`.
lin_eq_solver::MlcpStepResult step_unilateral(const common::SolverOptions& options,
                                              lin_eq_solver::lcp::MixedDLCP& problem,
                                              std::optional<lin_eq_solver::gauss_seidel::GaussSeidelSweeps>& gauss_seidel) {
  switch (options.solver_type) {
    case SolverType::PVSOR:
      return lin_eq_solver::sor::DynSoR<lin_eq_solver::lcp::FrictionFactor>{{problem.bounds.friction}}.step(problem);
    case SolverType::PSOR:
      return lin_eq_solver::sor::SoR{options.relaxation}.step(problem);
    default:
      return gauss_seidel->step();
  }
}

/// Faults unless the step can run: PSOR needs ω in [0, 2], Newton never comes here.
void check_solver_type(const common::SolverOptions& options) {
  if (options.solver_type == SolverType::Newton)
    tarven_utils::fault(
        "internal error: entered unreachable code: Newton must be dispatched before the dense PGS backend");
  if (options.solver_type == SolverType::PSOR && !(options.relaxation >= 0.0f && options.relaxation <= 2.0f))
    tarven_utils::fault(fmt::format("Relaxation factor must be in the range [0, 2]. current is {}",
                                    tarven_utils::text::display(options.relaxation)));
}

/// Whether Eigen forms every product of an island with plain loops, so that the row
/// products can be formed from the stored entries with the same sums: a product of
/// depth k into an r × c result when k + r + c < EIGEN_GEMM_TO_COEFFBASED_THRESHOLD;
/// a matrix–vector product (J·x, Jᵀ·λ) as a loop over its rows unless it has a single
/// row (a vectorised dot product then). n DOFs in blocks of at most `largest_block`, m_u
/// unilateral and m_e equality rows.
bool products_from_entries(std::uint64_t n, std::uint64_t largest_block, std::uint64_t m_u, std::uint64_t m_e) {
  constexpr std::uint64_t kPlainLoops = EIGEN_GEMM_TO_COEFFBASED_THRESHOLD;
  // H⁻¹·Jᵀ block by block, J·(H⁻¹·Jᵀ) and, with both kinds of rows, J_u·(H⁻¹·J_eᵀ).
  const auto rows_fit = [&](std::uint64_t m) {
    return m == 0 || (m >= 2 && 2 * largest_block + m < kPlainLoops && n + 2 * m < kPlainLoops);
  };
  const bool cross_fits = m_u == 0 || m_e == 0 || n + m_u + m_e < kPlainLoops;
  return n >= 2 && rows_fit(m_u) && rows_fit(m_e) && cross_fits;
}

/// The matrices of an island's equality rows.
struct EqualityBlocks {
  /// H⁻¹·J_eᵀ
  PooledMatrix hinv_J_eT;
  PooledMatrix W_ee;
};

/// The equality blocks of an island with equality rows J_e (H already inverted);
/// none without such rows, so that an island of contacts alone takes no storage
/// for them.
std::optional<EqualityBlocks> equality_blocks(ImpulseDynamicSystem& system, const RowProducts& J_e) {
  if (J_e.rows() == 0) return std::nullopt;
  PooledMatrix hinv_J_eT = J_e.inverse_inertia_times_transpose(system.inertia.as_view());
  PooledMatrix W_ee = J_e.times(hinv_J_eT);
  common::scale_add_diag_elements(W_ee.view_mut(), system.equality.eq_inv_eff_mass_scale,
                                  system.equality.eq_inv_eff_mass_add);
  return EqualityBlocks{std::move(hinv_J_eT), std::move(W_ee)};
}

/// At least the floats that the matrices and vectors of an island of n DOFs, m_u unilateral
/// and m_e equality rows take from its arena, slice by slice, as `DenseIsland` and
/// `RowProducts` form them: for each kind of rows J (k of them) J and Jᵀ expanded, H⁻¹·Jᵀ, each
/// product J·Y with Y of c columns and its kernel's scratch (`kernel_order_scratch_rows`(c) × n)
/// and the vectors of k or n entries; beside them the free and new velocities and the
/// elimination of the equality rows.
std::size_t arena_floats(std::uint64_t n, std::uint64_t m_u, std::uint64_t m_e) {
  const auto slice = [](std::uint64_t floats) { return DenseArena::slice_floats(floats); };
  const auto product = [&](std::uint64_t k, std::uint64_t c) { return slice(k * c) + slice(slice(c) * n); };
  // v_free, H·(v + dt·x), and each kind of rows' velocity change Jᵀ·λ and H⁻¹·(Jᵀ·λ).
  std::size_t floats = 2 * slice(n) + 4 * slice(n);
  for (const std::uint64_t k : {m_u, m_e}) {
    if (k == 0) continue;
    // J, Jᵀ, H⁻¹·Jᵀ, W = J·H⁻¹·Jᵀ, and six vectors of the rows (right sides, tolerances, products).
    floats += 3 * slice(k * n) + product(k, k) + 6 * slice(k);
  }
  // The unilateral sweeps' reciprocals 1/W_ii.
  if (m_u > 0) floats += slice(m_u);
  if (m_u > 0 && m_e > 0) {
    // W_ue, E = W_ee⁻¹ and its work, X = W_ue·E, X·W_ueᵀ, the equality rows' vectors and the
    // unilateral rows' velocity change once more, for the equality rows' right side.
    floats += product(m_u, m_e) + 2 * slice(m_e * m_e) + slice(m_u * m_e) + slice(m_u * m_u) + 4 * slice(m_e) +
              2 * slice(m_u) + 2 * slice(n);
  }
  return floats;
}

/// Whether a dense island is handed on before anything of it is written, and why: W_ee
/// cannot be inverted (the sparse backend solves it without), or a row is immovable (the
/// primal solver's, `common::is_immovable`). One word in a register: an optional of it came
/// back through the stack, its flag and value stored apart and loaded whole (a stalled load
/// an island).
enum class Handover { None, Sparse, Primal };

/// The dense matrices and vectors of an island with rows. Every product is
/// evaluated on its own into pooled storage and then combined, in the order and
/// with the operations of the plain expressions in the comments; the products with
/// the rows J come from `RowProducts`, from J's entries where the island is small
/// enough for that to give the same sums.
struct DenseIsland {
  ImpulseDynamicSystem& system;
  const constraint::UnilateralConstraintsView& uni;
  const constraint::EqualityConstraintsView& eq;
  DenseArena& arena;
  PooledVector v_free;
  RowProducts J_u, J_e;
  /// Present exactly when m_e() > 0.
  std::optional<EqualityBlocks> e;

  /// The island whose free velocity `free_velocity` formed (H inverted).
  DenseIsland(ImpulseDynamicSystem& system, const constraint::UnilateralConstraintsView& uni, DenseArena& arena,
              PooledVector&& v_free)
      : DenseIsland(system, uni, arena, std::move(v_free),
                    products_from_entries(system.num_dofs(), largest_block(system), uni.num_rows(),
                                          system.equality.num_rows())) {}

  DenseIsland(ImpulseDynamicSystem& system, const constraint::UnilateralConstraintsView& uni, DenseArena& arena,
              PooledVector&& v_free, bool from_entries)
      : system(system),
        uni(uni),
        eq(system.equality),
        arena(arena),
        v_free(std::move(v_free)),
        J_u(arena, uni.J_uni, system.num_dofs(), from_entries),
        J_e(arena, eq.J_eq, system.num_dofs(), from_entries),
        e(equality_blocks(system, J_e)) {}

  std::uint64_t m_u() const { return uni.num_rows(); }
  std::uint64_t m_e() const { return eq.num_rows(); }

  /// b_e = J_e·v_free + b.
  PooledVector equality_rhs() const {
    const PooledVector J_e_v_free = J_e.apply(v_free.span());
    PooledVector b_e = PooledVector::for_overwrite(arena, m_e());
    *b_e = *J_e_v_free + row_vector(eq.eq_position_error, m_e());
    return b_e;
  }

  /// The rows' tolerances from W_r into `tolerance` and W_r's diagonal regularised, unless a
  /// row is immovable (false: the island is handed to the primal solver, W_r as formed).
  bool tolerances_and_regularised_diagonal(PooledMatrix& W_r, std::span<float> tolerance) const {
    for (std::uint64_t i = 0; i < m_u(); ++i)
      if (common::is_immovable((*W_r)(i, i), uni.uni_inv_eff_mass_floor[i])) return false;
    compute_tol0(W_r.view(), tolerance, system.options.tolerance);
    common::regularize_diag_elements(W_r.view_mut(), uni.uni_inv_eff_mass_scale, uni.uni_inv_eff_mass_add,
                                     uni.uni_inv_eff_mass_floor);
    return true;
  }

  /// Whether the island's W_r and tolerances may be the thread's record (`KeptUnilateralMatrix`):
  /// its system's only island, without equality rows, of no more rows than the record holds.
  bool may_keep_unilateral_matrix() const {
    return system.structure_id != 0 && m_e() == 0 && m_u() <= kKeptRows;
  }

  /// W_r = J_u·(H⁻¹·J_uᵀ), the immovable test on its diagonal (`movable` false: a row is
  /// immovable), the rows' tolerances from W_r into `tolerance` and W_r's diagonal regularised,
  /// or the thread's record of them for the same inputs.
  PooledMatrix kept_or_formed_unilateral_matrix(std::span<float> tolerance, bool& movable) const {
    const auto form = [&](bool& formed_movable) {
      PooledMatrix W_r = J_u.times(J_u.inverse_inertia_times_transpose(system.inertia.as_view()));
      formed_movable = tolerances_and_regularised_diagonal(W_r, tolerance);
      return W_r;
    };
    const auto key = [&] {
      return KeptUnilateralMatrix::Key{pipeline::bytes_of(system.structure_id),
                                       std::as_bytes(uni.J_uni.values),
                                       std::as_bytes(system.inertia.values),
                                       pipeline::bytes_of(system.options.tolerance),
                                       std::as_bytes(uni.uni_inv_eff_mass_scale),
                                       std::as_bytes(uni.uni_inv_eff_mass_add),
                                       std::as_bytes(uni.uni_inv_eff_mass_floor)};
    };
    return kept_unilateral_matrix(system.structure_id, m_u(), arena, tolerance, key, form, movable);
  }

  /// The island's problem W_r·λ + b_u, its targets given their restitution, swept; its
  /// iterations into `iterations`.
  void sweep_unilateral(const PooledMatrix& W_r, PooledVector& b_u, const PooledVector& approach,
                        std::span<const float> tolerance, IterationResult& iterations) {
    // Target J·v = −reference (`restitution_reference`): restitution on the velocity
    // before the solve.
    if (uni.uni_bounciness.size() != m_u()) tarven_utils::fault("Componentwise mul/div: mismatched matrix dimensions.");
    const auto position_terms = row_vector(uni.uni_position_error, m_u());
    for (std::uint64_t i = 0; i < m_u(); ++i) {
      const auto k = static_cast<Eigen::Index>(i);
      (*b_u)(k) += common::restitution_reference(position_terms(k), uni.uni_bounciness[i], (*approach)(k));
    }

    lin_eq_solver::lcp::MixedDLCP problem{
        W_r.view(), std::span<const float>(b_u->data(), m_u()), system.lambda,
        {uni.uni_tangent_friction, uni.uni_lambda_lower_bound, uni.uni_lambda_upper_bound}, tolerance};
    problem.clamp_x();
    // Nothing but the sweeps changes A or x from here.
    // The Gauss–Seidel sweeps' reciprocals 1/W_ii, formed once for all of them.
    std::optional<PooledVector> reciprocals;
    std::optional<lin_eq_solver::gauss_seidel::GaussSeidelSweeps> gauss_seidel;
    if (sweeps_by_gauss_seidel(system.options)) {
      reciprocals.emplace(PooledVector::for_overwrite(arena, m_u()));
      gauss_seidel.emplace(problem, reciprocals->span());
    }
    assign(iterations, iterate(system.options.max_iterations, [&] {
             const auto step = step_unilateral(system.options, problem, gauss_seidel);
             return std::pair(step.residual, step.status);
           }));
  }

  /// The unilateral problem with the equality rows eliminated and swept, its iterations into
  /// `iterations`, unless the island is to be handed on (`iterations` is left as it was then).
  Handover solve_unilateral(IterationResult& iterations) {
    PooledVector tolerance = PooledVector::for_overwrite(arena, m_u());
    if (may_keep_unilateral_matrix()) {
      bool movable = true;
      const PooledMatrix W_r = kept_or_formed_unilateral_matrix(tolerance.span(), movable);
      if (!movable) return Handover::Primal;
      auto [b_u, approach] = J_u.apply_to_both(v_free.span(), system.v);
      sweep_unilateral(W_r, b_u, approach, tolerance.span(), iterations);
      return Handover::None;
    }
    // W_r = W_uu = J_u·(H⁻¹·J_uᵀ), b_u = J_u·v_free; J_u·v for the restitution below.
    PooledMatrix W_r = J_u.times(J_u.inverse_inertia_times_transpose(system.inertia.as_view()));
    auto [b_u, approach] = J_u.apply_to_both(v_free.span(), system.v);
    if (m_e() > 0) {
      // W_r = W_uu − X·W_ueᵀ with X = W_ue·E, E = W_ee⁻¹; b_u −= W_ue·(E·b_e)
      const PooledMatrix W_ue = J_u.times(e->hinv_J_eT);
      PooledMatrix E(arena, m_e(), m_e());
      PooledMatrix work(arena, m_e(), m_e());
      if (!try_inverse_into(e->W_ee.view(), E.view_mut(), work.view_mut())) return Handover::Sparse;
      const PooledMatrix X = times(arena, *W_ue, *E);
      const PooledMatrix X_W_ueT = times(arena, *X, W_ue->transpose());
      *W_r -= *X_W_ueT;
      const PooledVector b_e = equality_rhs();
      const PooledVector E_b_e = apply(arena, *E, *b_e);
      *b_u -= *apply(arena, *W_ue, *E_b_e);
    }
    if (!tolerances_and_regularised_diagonal(W_r, tolerance.span())) return Handover::Primal;
    sweep_unilateral(W_r, b_u, approach, tolerance.span(), iterations);
    return Handover::None;
  }

  /// H⁻¹·(Jᵀ·λ) for the rows J and their impulses λ.
  PooledVector velocity_change(const RowProducts& J, std::span<const float> lambda) const {
    const PooledVector impulse = J.transpose_apply(lambda);
    return inverse_inertia_apply(system, arena, impulse.span());
  }

  /// W_ee·λ_e + b_e (+ J_e·H⁻¹·J_uᵀ·λ_u) = 0 by Gauss–Seidel.
  IterationResult solve_equality() {
    PooledVector b_e = equality_rhs();
    if (m_u() > 0) *b_e += *J_e.apply(velocity_change(J_u, system.lambda).span());
    PooledVector tolerance = PooledVector::for_overwrite(arena, m_e());
    compute_tol0(e->W_ee.view(), tolerance.span(), system.options.tolerance);
    lin_eq_solver::LinearEquations problem{e->W_ee.view(), std::span<const float>(b_e->data(), m_e()),
                                           system.eq_lambda, tolerance.span()};
    return iterate(system.options.max_iterations, [&] {
      const auto step = lin_eq_solver::gauss_seidel::GaussSeidel{}.step(problem);
      return std::pair(step.residual, step.converged ? StepStatus::Converged : StepStatus::NotConverged);
    });
  }

  /// v_free + H⁻¹·(J_uᵀ·λ_u) + H⁻¹·(J_eᵀ·λ_e), each term present with its rows, added into
  /// v_free's storage (the last use of v_free).
  const PooledVector& new_velocity() {
    const auto add = [&](const PooledVector& change) {
      for (Eigen::Index k = 0; k < v_free->size(); ++k) (*v_free)[k] = (*v_free)[k] + (*change)[k];
    };
    if (m_u() > 0) add(velocity_change(J_u, system.lambda));
    if (m_e() > 0) add(velocity_change(J_e, system.eq_lambda));
    return v_free;
  }
};

/// The island with rows, its iterations into `result`, unless it is handed on (nothing is
/// written back then).
Handover solve_rows(ImpulseDynamicSystem& system, IslandSolveResult& result) {
  static const constraint::UnilateralConstraintsView no_rows{};
  const constraint::UnilateralConstraintsView& uni = system.unilateral ? *system.unilateral : no_rows;
  // Before H is touched: a refused solver type faults even where the island would go on early.
  if (uni.num_rows() > 0) check_solver_type(system.options);
  DenseArena arena(system.object_pools(), arena_floats(system.num_dofs(), uni.num_rows(), system.equality.num_rows()));
  // A row judged off a long block's factor is judged by its W = J_u·H⁻¹·J_uᵀ; the usual test
  // reads that W only without equality rows (else the W left once they are eliminated).
  common::ImmovableBeforeInverse immovable(uni, system.object_pools());
  const bool judge_early = system.equality.num_rows() == 0 && common::has_floored_rows(uni.uni_inv_eff_mass_floor);
  std::optional<PooledVector> v_free = free_velocity(system, arena, judge_early ? &immovable : nullptr);
  if (!v_free) return Handover::Primal;
  DenseIsland island(system, uni, arena, std::move(*v_free));
  if (island.m_u() > 0)
    if (const Handover handover = island.solve_unilateral(result.unilateral_iter_result); handover != Handover::None)
      return handover;
  if (island.m_e() > 0) assign(result.equality_iter_result, island.solve_equality());
  const PooledVector& v_new = island.new_velocity();
  const std::uint64_t n = system.num_dofs();
  check_copy_len(system.acceleration.size(), static_cast<std::uint64_t>(v_new->size()));
  check_copy_len(n, static_cast<std::uint64_t>(v_new->size()));
  // a = (v_new − v)/dt, then v = v_new, entry by entry.
  for (Eigen::Index k = 0; k < v_new->size(); ++k) {
    const auto i = static_cast<std::size_t>(k);
    system.acceleration[i] = ((*v_new)[k] - system.v[i]) / system.dt;
    system.v[i] = (*v_new)[k];
  }
  return Handover::None;
}

}  // namespace

std::optional<IslandSolveResult> solve_dense(ImpulseDynamicSystem& system) {
  system.validate();
  const std::uint64_t m_u = system.num_unilateral();
  const std::uint64_t m_e = system.num_equality();
  if (m_u + m_e == 0) return common::solve_without_rows(system);
  // The result is formed where it is returned (one object on every return).
  std::optional<IslandSolveResult> solved(std::in_place);
  IslandSolveResult& result = *solved;
  // Only generalised damping changes the elimination tree here (it links the DOFs it
  // couples): without it the inertia values are all an island handed on needs back.
  std::optional<common::InertiaValuesBackup> values_backup;
  std::optional<common::InertiaTreeBackup> tree_backup;
  if (m_u > 0 && (m_e > 0 || common::has_floored_rows(system.unilateral->uni_inv_eff_mass_floor))) {
    values_backup = common::InertiaValuesBackup::of(system);
    if (system.damping.num_forces() > 0) tree_backup = common::InertiaTreeBackup::of(system);
  }
  if (const Handover handover = solve_rows(system, result); handover != Handover::None) {
    values_backup->restore(system);
    if (tree_backup) tree_backup->restore(system);
    if (handover == Handover::Primal) {
      solved.reset();
      return solved;
    }
    // W_ee⁻¹ failed: solve the island from its unchanged inputs without forming it.
    solved = sparse::solve_sparse(system);
    return solved;
  }
  result.num_equality = m_e;
  result.num_unilateral = m_u;
  return solved;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
