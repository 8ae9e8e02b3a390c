#pragma once

// The dense primal Newton buffers of one island shape, pooled per thread under a
// 64 MiB budget, and the Cholesky solve with its factor cache.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "algebra_sparse/dense.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// From this many DOFs on a workspace keeps the last Cholesky factor.
inline constexpr std::uint64_t kFactorCacheMinDofs = 24;
/// Bytes of workspaces a pool retains before evicting the least recently used.
inline constexpr std::uint64_t kWorkspaceBudgetBytes = 64ull * 1024 * 1024;

/// Per-row residuals r = J·v + reference and step products s = J·d.
struct PrimalConstraintEvaluationPlan {
  std::vector<float> eq_residuals;
  std::vector<float> uni_residuals;
  std::vector<float> eq_step;
  std::vector<float> uni_step;
  bool residuals_valid = false;
};

/// The Hessian at the last factorisation (lower triangle) and its factor L, with L's rows
/// for the back substitution and the rank-one changes' row buffer; all empty below
/// `kFactorCacheMinDofs` DOFs.
struct FactorCache {
  algebra_sparse::DMatrix<float> hessian;
  algebra_sparse::DMatrix<float> factor;
  /// rows(j, k) = L(k, j) for j < k, as `forward_substitute_keeping_rows` writes them:
  /// the back substitution's packets across a row of L, contiguous here.
  algebra_sparse::DMatrix<float> rows;
  std::vector<float> update_row;
  bool valid = false;
  /// `hessian` is the matrix `factor` factorises: false once rank-one changes moved it.
  bool hessian_matches = false;
  /// `rows` holds the rows of `factor` as it stands: false whenever `factor` changes.
  bool rows_current = false;
};

/// Every dense buffer of a Newton solve of an island with n DOFs, n_eq equality
/// and n_uni unilateral rows; all sized and zeroed at creation, never resized.
struct CachedPrimalWorkspace {
  CachedPrimalWorkspace(std::uint64_t n, std::uint64_t n_eq, std::uint64_t n_uni);

  /// The damped block-diagonal mass matrix written densely.
  algebra_sparse::DMatrix<float> mass;
  std::vector<float> v;
  std::vector<float> gradient;
  /// Only the lower triangle is used.
  algebra_sparse::DMatrix<float> hessian;
  /// Right-hand side, then the Newton step.
  std::vector<float> step;
  std::vector<float> v_minus_free;
  std::vector<float> mass_times_v_minus_free;
  std::vector<float> mass_times_step;
  std::vector<float> eq_forces;
  std::vector<float> uni_forces;
  std::vector<float> uni_weights;
  std::vector<float> uni_weights_at_build;
  std::vector<std::uint8_t> uni_zones;
  std::vector<std::uint8_t> uni_zones_at_build;
  PrimalConstraintEvaluationPlan plan;
  FactorCache factor_cache;
  /// Set once `uni_weights_at_build` and `uni_zones_at_build` hold a Hessian build.
  bool last_build_recorded = false;

  std::uint64_t n;
  std::uint64_t n_eq;
  std::uint64_t n_uni;
  std::uint64_t bytes;
  std::uint64_t last_use = 0;
};

/// Bytes a workspace of that shape holds, saturating:
/// 4·(2n² + 6n + n_eq + n_uni) + 10·n_uni + 8·(n_eq + n_uni),
/// plus 12·n² + 4·n for the factor cache when n ≥ 24.
std::uint64_t primal_workspace_bytes(std::uint64_t n, std::uint64_t n_eq, std::uint64_t n_uni);

/// A thread's dense workspaces, keyed by (n, n_eq, n_uni). Workspaces live behind
/// stable pointers: a reference stays valid until that workspace is evicted.
class PrimalWorkspacePool {
 public:
  /// The workspace of that shape, created when absent after evicting least
  /// recently used workspaces (the earliest on equal stamps) while the budget
  /// would be exceeded. Faults "assertion failed: num_dof > 0" for n = 0.
  CachedPrimalWorkspace& workspace(std::uint64_t n, std::uint64_t n_eq, std::uint64_t n_uni);

  std::uint64_t retained_bytes() const { return retained_; }
  std::uint64_t clock() const { return clock_; }
  std::span<const std::unique_ptr<CachedPrimalWorkspace>> workspaces() const { return workspaces_; }

  /// A pool is reused as it is: its workspaces are the cache kept between solves.
  void reset() {}

 private:
  std::vector<std::unique_ptr<CachedPrimalWorkspace>> workspaces_;
  std::uint64_t retained_ = 0;
  std::uint64_t clock_ = 0;
};

/// Cholesky factorisation A = L·Lᵀ in place from A's lower triangle (the strict
/// upper triangle becomes 0). A pivot in [−2(j + 1)·ε·A(j, j), 0] under a positive
/// diagonal entry, zero to the rounding of its sums, is taken as ε·A(j, j) (ε = 2⁻²³).
/// False, with A set to all zeros, when a pivot is still not positive and finite.
bool cholesky_in_place(algebra_sparse::DMatrix<float>& A);

/// b ← (L·Lᵀ)⁻¹·b by forward then back substitution (from kFactorCacheMinDofs on
/// each row's terms of the back substitution summed from the last row down, through a
/// copy of L's rows made for the call).
void cholesky_solve(const algebra_sparse::DMatrix<float>& L, std::span<float> b);

/// Solves H·x = b, overwriting b with x. Below 24 DOFs H is factorised in place.
/// From 24 on, the cached factor is used without reading H when `reuse`, or when
/// H's lower triangle equals the one last factorised and the factor has not been
/// changed since (`FactorCache::hessian_matches`); otherwise H is factorised
/// and its factor cached (H's contents are then undefined). True exactly when a
/// factor was available and every component of x is finite; a failed
/// factorisation leaves H all zero.
bool solve_cholesky_in_place(algebra_sparse::DMatrix<float>& H, std::span<float> b, FactorCache& cache, bool reuse);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
