#pragma once

// The sparse primal Newton path: the Hessian assembled into the slots of the
// sparse pattern, a left-looking sparse Cholesky in the minimum-degree order, and
// the Newton iteration with its exact line search.

#include <cstdint>
#include <span>
#include <vector>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_workspace_pool.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse {

/// y = M·x block by block with the workspace's effective mass.
void multiply_effective_mass(const EffectiveMassSnapshot& mass, std::span<const float> x, std::span<float> y);

/// Mass blocks of at most this many DOFs (a free body's six) are eliminated whole.
inline constexpr std::uint64_t kWholeBlockDofs = 6;

/// Adjacency of H = M + Jᵀ·D·J: the nonzero off-diagonal entries of the effective
/// mass and every row's columns; and each DOF's `whole_block`, so that a body of at
/// most kWholeBlockDofs DOFs is eliminated as one supervariable, its columns of L
/// one supernode, even where its rows or its mass leave some of its DOFs uncoupled.
void build_sparse_pattern(SparseWorkspace& w, const constraint::EqualityConstraintsView& eq,
                          const constraint::UnilateralConstraintsView& uni);

/// The cost at `velocity`; fills the gradient, the row forces and the H values
/// (through the slots `prepare_sparse_system` assigned).
float evaluate_sparse_full(SparseWorkspace& w, std::span<const float> v_free, std::span<const float> velocity,
                           const constraint::EqualityConstraintsView& eq,
                           const constraint::UnilateralConstraintsView& uni,
                           const primal_newton::ConstraintModel& model);

/// The whole cost at `velocity`, through the workspace's trial scratch.
float evaluate_sparse_cost(SparseWorkspace& w, std::span<const float> v_free, std::span<const float> velocity,
                           const constraint::EqualityConstraintsView& eq,
                           const constraint::UnilateralConstraintsView& uni,
                           const primal_newton::ConstraintModel& model);

/// Solves H·d = b in place in the workspace's step vector, factorising H unless it
/// equals the values of the last factorisation. False when a pivot is not
/// positive and finite or the solution is not finite.
bool solve_sparse_cholesky(SparseWorkspace& w);

struct SparseSolveResult {
  std::vector<float> velocity;
  std::uint64_t iterations = 0;
  /// The largest |d_i| of the last Newton step computed.
  float residual = 0.0f;
  bool converged = false;
};

/// The workspace that `prepare_effective_mass` prepared for (n, rows), with the
/// pattern of the rows built and analysed, the rows' H slots assigned and no factor
/// held.
SparseWorkspace& prepare_sparse_system(SparseWorkspacePool& pool, std::uint64_t n,
                                       const constraint::EqualityConstraintsView& eq,
                                       const constraint::UnilateralConstraintsView& uni);

/// Newton's method from `v_start` on a workspace from `prepare_sparse_system`, the
/// model's friction bounds following the iterate (`FollowedFrictionBounds`);
/// leaves the final row forces in the workspace's force vectors. A converged solve ends
/// with the step that fell below the tolerance taken (`row_forces_after_step`).
SparseSolveResult solve_primal_system_sparse(SparseWorkspace& w, std::span<const float> v_free,
                                             std::span<const float> v_start,
                                             const constraint::EqualityConstraintsView& eq,
                                             const constraint::UnilateralConstraintsView& uni,
                                             primal_newton::ConstraintModel& model, std::uint64_t max_iterations,
                                             float tolerance);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse
