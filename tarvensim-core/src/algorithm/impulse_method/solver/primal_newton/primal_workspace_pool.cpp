#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/primal_workspace_pool.hpp"

#include <cmath>
#include <limits>

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/primal_newton/cholesky_column.hpp"
#include "algorithm/impulse_method/solver/primal_newton/eigen_index.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_products.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

using algebra_sparse::DMatrix;
using Index = Eigen::Index;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) { return (a != 0 && b > kMax / a) ? kMax : a * b; }

using eigen_index::ix;

DMatrix<float> zero_square(std::uint64_t n) { return DMatrix<float>::Zero(ix(n), ix(n)); }

using tarven_utils::all_finite;

bool lower_triangles_equal(const DMatrix<float>& a, const DMatrix<float>& b) {
  for (Index c = 0; c < a.cols(); ++c)
    for (Index r = c; r < a.rows(); ++r)
      if (a(r, c) != b(r, c)) return false;
  return true;
}

void copy_lower_triangle(const DMatrix<float>& from, DMatrix<float>& to) {
  for (Index c = 0; c < from.cols(); ++c)
    for (Index r = c; r < from.rows(); ++r) to(r, c) = from(r, c);
}

/// The pivot of column j, or ε·A(j, j) (ε = 2⁻²³) where rounding alone may have taken
/// it to zero or below: pivot = A(j, j) − Σ_k L(j, k)² for k < j, whose terms sum to
/// about A(j, j) when it cancels, is then known only to 2(j + 1)·ε·A(j, j). The Schur
/// complement of a positive definite matrix is positive; a direction the matrix barely
/// resists (a dependent joint axis under identical contact rows) otherwise failed the
/// factor and left the step without a Newton direction. A pivot further below zero
/// stays: the matrix is not positive definite.
float rounded_pivot(float pivot, float diagonal, Eigen::Index j) {
  if (pivot > 0.0f || !(diagonal > 0.0f) || !std::isfinite(diagonal)) return pivot;
  const float epsilon = std::numeric_limits<float>::epsilon();
  const float rounding = 2.0f * static_cast<float>(j + 1) * epsilon * diagonal;
  return pivot >= -rounding ? epsilon * diagonal : pivot;
}

}  // namespace

std::uint64_t primal_workspace_bytes(std::uint64_t n, std::uint64_t n_eq, std::uint64_t n_uni) {
  const std::uint64_t n2 = sat_mul(n, n);
  std::uint64_t floats = sat_add(sat_add(sat_mul(2, n2), sat_mul(6, n)), sat_add(n_eq, n_uni));
  std::uint64_t bytes = sat_mul(4, floats);
  bytes = sat_add(bytes, sat_mul(10, n_uni));
  bytes = sat_add(bytes, sat_mul(8, sat_add(n_eq, n_uni)));
  if (n >= kFactorCacheMinDofs) bytes = sat_add(bytes, sat_add(sat_mul(12, n2), sat_mul(4, n)));
  return bytes;
}

CachedPrimalWorkspace::CachedPrimalWorkspace(std::uint64_t n, std::uint64_t n_eq, std::uint64_t n_uni)
    : mass(zero_square(n)),
      v(n, 0.0f),
      gradient(n, 0.0f),
      hessian(zero_square(n)),
      step(n, 0.0f),
      v_minus_free(n, 0.0f),
      mass_times_v_minus_free(n, 0.0f),
      mass_times_step(n, 0.0f),
      eq_forces(n_eq, 0.0f),
      uni_forces(n_uni, 0.0f),
      uni_weights(n_uni, 0.0f),
      uni_weights_at_build(n_uni, 0.0f),
      uni_zones(n_uni, 0),
      uni_zones_at_build(n_uni, 0),
      plan{std::vector<float>(n_eq, 0.0f), std::vector<float>(n_uni, 0.0f), std::vector<float>(n_eq, 0.0f),
           std::vector<float>(n_uni, 0.0f), false},
      factor_cache{zero_square(n >= kFactorCacheMinDofs ? n : 0), zero_square(n >= kFactorCacheMinDofs ? n : 0),
                   zero_square(n >= kFactorCacheMinDofs ? n : 0),
                   std::vector<float>(n >= kFactorCacheMinDofs ? n : 0, 0.0f), false, false, false},
      n(n),
      n_eq(n_eq),
      n_uni(n_uni),
      bytes(primal_workspace_bytes(n, n_eq, n_uni)) {}

CachedPrimalWorkspace& PrimalWorkspacePool::workspace(std::uint64_t n, std::uint64_t n_eq, std::uint64_t n_uni) {
  if (n == 0) tarven_utils::fault("assertion failed: num_dof > 0");
  if (clock_ != kMax) ++clock_;
  const std::uint64_t stamp = clock_;
  for (const auto& w : workspaces_) {
    if (w->n == n && w->n_eq == n_eq && w->n_uni == n_uni) {
      w->last_use = stamp;
      return *w;
    }
  }
  const std::uint64_t estimate = primal_workspace_bytes(n, n_eq, n_uni);
  while (!workspaces_.empty() && sat_add(retained_, estimate) > kWorkspaceBudgetBytes) {
    std::size_t victim = 0;
    for (std::size_t i = 1; i < workspaces_.size(); ++i)
      if (workspaces_[i]->last_use < workspaces_[victim]->last_use) victim = i;
    retained_ = retained_ > workspaces_[victim]->bytes ? retained_ - workspaces_[victim]->bytes : 0;
    workspaces_[victim] = std::move(workspaces_.back());
    workspaces_.pop_back();
  }
  auto created = std::make_unique<CachedPrimalWorkspace>(n, n_eq, n_uni);
  created->last_use = stamp;
  retained_ = sat_add(retained_, estimate);
  workspaces_.push_back(std::move(created));
  return *workspaces_.back();
}

bool cholesky_in_place(DMatrix<float>& A) {
  const Index n = A.rows();
  for (Index j = 0; j < n; ++j) {
    // Column j less its products with the columns before it, rows j … n−1 together
    // (A is column-major): pivot = A(j, j) − Σ_k L(j, k)², then L(i, j) = (A(i, j) −
    // Σ_k L(i, k)·L(j, k)) / L(j, j).
    const float diagonal = A(j, j);
    subtract_earlier_columns(A.data(), static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(j));
    const float pivot = rounded_pivot(A(j, j), diagonal, j);
    if (!(pivot > 0.0f) || !std::isfinite(pivot)) {
      A.setZero();
      return false;
    }
    const float root = std::sqrt(pivot);
    A(j, j) = root;
    for (Index i = j + 1; i < n; ++i) A(i, j) /= root;
    for (Index i = 0; i < j; ++i) A(i, j) = 0.0f;
  }
  return true;
}

namespace {

/// The cached factor's solve: its rows kept by the forward substitution while they are
/// stale, then read by the back substitution (`back_substitute`).
void solve_with_cached_factor(FactorCache& cache, std::span<float> b) {
  if (cache.rows_current) {
    forward_substitute(cache.factor, b);
  } else {
    forward_substitute_keeping_rows(cache.factor, b, cache.rows);
    cache.rows_current = true;
  }
  back_substitute(cache.factor, cache.rows, b);
}

}  // namespace

void cholesky_solve(const DMatrix<float>& L, std::span<float> b) {
  const Index n = L.rows();
  check_same_len(static_cast<std::uint64_t>(n), b.size());
  // Lᵀ·x = y from the last row up: x_j = (y_j − Σ_{k>j} L(k, j)·x_k) / L(j, j). From
  // kFactorCacheMinDofs on the terms run from the last row down (`back_substitute`, which
  // reads L's rows from a copy): taken k = j + 1 first, each row's chain of subtractions
  // would start on the x just solved, the n²/2 subtractions one after another.
  if (static_cast<std::uint64_t>(n) >= kFactorCacheMinDofs) {
    DMatrix<float> rows = zero_square(static_cast<std::uint64_t>(n));
    forward_substitute_keeping_rows(L, b, rows);
    back_substitute(L, rows, b);
    return;
  }
  forward_substitute(L, b);
  for (Index j = n - 1; j >= 0; --j) {
    float sum = b[static_cast<std::size_t>(j)];
    for (Index k = j + 1; k < n; ++k) sum -= L(k, j) * b[static_cast<std::size_t>(k)];
    b[static_cast<std::size_t>(j)] = sum / L(j, j);
  }
}

bool solve_cholesky_in_place(DMatrix<float>& H, std::span<float> b, FactorCache& cache, bool reuse) {
  const std::uint64_t n = static_cast<std::uint64_t>(H.rows());
  if (n < kFactorCacheMinDofs) {
    if (!cholesky_in_place(H)) return false;
    cholesky_solve(H, b);
    return all_finite(b);
  }
  if (cache.valid && (reuse || (cache.hessian_matches && lower_triangles_equal(H, cache.hessian)))) {
    solve_with_cached_factor(cache, b);
    return all_finite(b);
  }
  copy_lower_triangle(H, cache.hessian);
  cache.valid = false;
  if (!cholesky_in_place(H)) return false;
  // The new factor moves into the cache; the old factor's buffer becomes H's storage.
  H.swap(cache.factor);
  cache.valid = true;
  cache.hessian_matches = true;
  cache.rows_current = false;
  solve_with_cached_factor(cache, b);
  return all_finite(b);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
