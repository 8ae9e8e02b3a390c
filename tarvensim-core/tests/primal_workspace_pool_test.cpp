#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/primal_workspace_pool.hpp"

namespace {

using namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton;
using algebra_sparse::DMatrix;
using Key = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;

std::vector<Key> keys(const PrimalWorkspacePool& pool) {
  std::vector<Key> out;
  for (const auto& w : pool.workspaces()) out.emplace_back(w->n, w->n_eq, w->n_uni);
  return out;
}

TEST(PrimalWorkspacePoolTest, LookupsReturnTheWorkspaceOfTheirKey) {
  PrimalWorkspacePool pool;
  CachedPrimalWorkspace& first = pool.workspace(3, 2, 1);
  const std::uint64_t bytes = pool.retained_bytes();
  CachedPrimalWorkspace& again = pool.workspace(3, 2, 1);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(pool.clock(), 2u);
  EXPECT_EQ(again.last_use, 2u);
  EXPECT_EQ(pool.retained_bytes(), bytes);
  CachedPrimalWorkspace& swapped = pool.workspace(3, 1, 2);
  EXPECT_NE(&first, &swapped);
  EXPECT_EQ(keys(pool), (std::vector<Key>{{3, 2, 1}, {3, 1, 2}}));
  EXPECT_EQ(pool.retained_bytes(), bytes + primal_workspace_bytes(3, 1, 2));
  EXPECT_EQ(fault_message([&] { pool.workspace(0, 1, 1); }), "assertion failed: num_dof > 0");
}

TEST(PrimalWorkspacePoolTest, FactorCacheStartsAt24Dofs) {
  struct Case {
    std::uint64_t n, n_eq, n_uni, bytes, cache_size;
  };
  const Case cases[] = {
      // 4·(2·529 + 138 + 3) + 10 + 8·3
      {23, 2, 1, 4 * (2 * 529 + 138 + 3) + 10 + 24, 0},
      {24, 2, 1, 4 * (2 * 576 + 144 + 3) + 10 + 24 + 12 * 576 + 4 * 24, 24},
      {1, 0, 0, 4 * (2 + 6), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(primal_workspace_bytes(c.n, c.n_eq, c.n_uni), c.bytes) << c.n;
    const CachedPrimalWorkspace w(c.n, c.n_eq, c.n_uni);
    EXPECT_EQ(w.factor_cache.factor.rows(), static_cast<Eigen::Index>(c.cache_size));
    EXPECT_EQ(w.factor_cache.hessian.rows(), static_cast<Eigen::Index>(c.cache_size));
    EXPECT_EQ(w.factor_cache.rows.rows(), static_cast<Eigen::Index>(c.cache_size));
    EXPECT_TRUE(w.mass.isZero(0.0f));
  }
  EXPECT_EQ(primal_workspace_bytes(std::numeric_limits<std::uint64_t>::max(), 0, 0),
            std::numeric_limits<std::uint64_t>::max());
}

// Workspaces of 1250 DOFs hold 16·1250² = 25 MB each: two fit in 64 MiB, a third does not.
TEST(PrimalWorkspacePoolTest, BudgetEvictsLeastRecentlyUsedFillingTheSlotWithTheLast) {
  constexpr std::uint64_t big = 1250;
  PrimalWorkspacePool pool;
  pool.workspace(1, 0, 0);
  pool.workspace(big, 0, 0);
  pool.workspace(big, 1, 0);
  pool.workspace(big, 0, 0);  // now the most recent
  // Evicting the small one (oldest) is not enough; the next oldest is (big, 1, 0).
  pool.workspace(big, 0, 1);
  EXPECT_EQ(keys(pool), (std::vector<Key>{{big, 0, 0}, {big, 0, 1}}));
  EXPECT_EQ(pool.retained_bytes(), primal_workspace_bytes(big, 0, 0) + primal_workspace_bytes(big, 0, 1));

  // Each victim's slot is filled by the last workspace.
  PrimalWorkspacePool order;
  order.workspace(1, 0, 0);
  order.workspace(big, 0, 0);
  order.workspace(big, 1, 0);
  order.workspace(big, 0, 0);
  order.workspace(big, 1, 0);
  order.workspace(2, 0, 0);
  EXPECT_EQ(keys(order), (std::vector<Key>{{1, 0, 0}, {big, 0, 0}, {big, 1, 0}, {2, 0, 0}}));
  // Evicts (1, 0, 0), (2, 0, 0) taking slot 0, then (big, 0, 0), (big, 1, 0) taking slot 1.
  order.workspace(big, 0, 1);
  EXPECT_EQ(keys(order), (std::vector<Key>{{2, 0, 0}, {big, 1, 0}, {big, 0, 1}}));
}

TEST(PrimalWorkspacePoolTest, AWorkspaceAboveTheBudgetIsStillCreated) {
  constexpr std::uint64_t huge = 2100;  // 16·2100² ≈ 70.6 MB
  PrimalWorkspacePool pool;
  pool.workspace(2, 0, 0);
  pool.workspace(huge, 0, 0);
  EXPECT_EQ(keys(pool), (std::vector<Key>{{huge, 0, 0}}));
  EXPECT_GT(pool.retained_bytes(), kWorkspaceBudgetBytes);
}

/// A symmetric positive definite n×n matrix.
DMatrix<float> spd(Eigen::Index n) {
  DMatrix<float> m = DMatrix<float>::Constant(n, n, 0.2f);
  for (Eigen::Index i = 0; i < n; ++i) m(i, i) = 3.0f + 0.1f * static_cast<float>(i);
  return m;
}

std::vector<float> rhs(Eigen::Index n) {
  std::vector<float> b(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::sin(static_cast<float>(i) + 1.0f);
  return b;
}

void expect_solves(const DMatrix<float>& A, const std::vector<float>& b, const std::vector<float>& x) {
  const Eigen::VectorXf r = A * Eigen::Map<const Eigen::VectorXf>(x.data(), static_cast<Eigen::Index>(x.size())) -
                            Eigen::Map<const Eigen::VectorXf>(b.data(), static_cast<Eigen::Index>(b.size()));
  EXPECT_LT(r.cwiseAbs().maxCoeff(), 1e-5f);
}

TEST(PrimalWorkspacePoolTest, CholeskySolvesAndReportsFailures) {
  for (const Eigen::Index n : {Eigen::Index{5}, Eigen::Index{30}}) {
    SCOPED_TRACE(n);
    CachedPrimalWorkspace w(static_cast<std::uint64_t>(n), 0, 0);
    const DMatrix<float> A = spd(n);
    // Only the lower triangle is read.
    w.hessian = A;
    w.hessian.triangularView<Eigen::StrictlyUpper>().setConstant(99.0f);
    std::vector<float> x = rhs(n);
    EXPECT_TRUE(solve_cholesky_in_place(w.hessian, x, w.factor_cache, false));
    expect_solves(A, rhs(n), x);

    // A zero pivot: not positive definite, H becomes all zero.
    w.hessian = A;
    w.hessian(0, 0) = 0.0f;
    w.factor_cache.valid = false;
    x = rhs(n);
    EXPECT_FALSE(solve_cholesky_in_place(w.hessian, x, w.factor_cache, false));
    EXPECT_TRUE(w.hessian.isZero(0.0f));
    EXPECT_FALSE(w.factor_cache.valid);

    // A non-finite solution fails although the factorisation succeeded.
    w.hessian = A;
    x = rhs(n);
    x[1] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(solve_cholesky_in_place(w.hessian, x, w.factor_cache, false));
    EXPECT_EQ(w.factor_cache.valid, n >= 24);
  }
}

/// L of A = L·Lᵀ by the entry-by-entry sums, L(i, j) = (A(i, j) − Σ_k L(i, k)·L(j, k)) /
/// L(j, j) with k ascending: the bits the factorisation keeps however it groups the rows.
DMatrix<float> factor_by_entries(const DMatrix<float>& A) {
  const Eigen::Index n = A.rows();
  DMatrix<float> L = DMatrix<float>::Zero(n, n);
  for (Eigen::Index j = 0; j < n; ++j) {
    float pivot = A(j, j);
    for (Eigen::Index k = 0; k < j; ++k) pivot -= L(j, k) * L(j, k);
    L(j, j) = std::sqrt(pivot);
    for (Eigen::Index i = j + 1; i < n; ++i) {
      float sum = A(i, j);
      for (Eigen::Index k = 0; k < j; ++k) sum -= L(i, k) * L(j, k);
      L(i, j) = sum / L(j, j);
    }
  }
  return L;
}

TEST(PrimalWorkspacePoolTest, CholeskyFactorHasTheBitsOfTheEntryByEntrySums) {
  // Sizes below, at and across the packets of four and eight rows and the groups of four
  // packets that share a broadcast.
  for (const Eigen::Index n : {1, 3, 4, 5, 7, 8, 9, 16, 17, 30, 32, 33, 40, 57, 64}) {
    SCOPED_TRACE(n);
    DMatrix<float> G(n, n);
    for (Eigen::Index c = 0; c < n; ++c)
      for (Eigen::Index r = 0; r < n; ++r) G(r, c) = std::sin(1.7f * static_cast<float>(r) + 0.3f * static_cast<float>(c) + 0.1f);
    const DMatrix<float> A = G * G.transpose() + DMatrix<float>::Identity(n, n);
    DMatrix<float> L = A;
    L.triangularView<Eigen::StrictlyUpper>().setConstant(99.0f);
    ASSERT_TRUE(cholesky_in_place(L));
    const DMatrix<float> expected = factor_by_entries(A);
    for (Eigen::Index c = 0; c < n; ++c)
      for (Eigen::Index r = 0; r < n; ++r) EXPECT_EQ(L(r, c), expected(r, c)) << r << ", " << c;
    EXPECT_LT((L * L.transpose() - A).cwiseAbs().maxCoeff(), 1e-4f * A.cwiseAbs().maxCoeff());
  }
}

// The solve's bits are those of the row-by-row sums: y_j = (b_j − Σ_{k<j} L(j, k)·y_k) /
// L(j, j) with k ascending, then x_j = (y_j − Σ_{k>j} L(k, j)·x_k) / L(j, j) with k
// ascending below 24 DOFs and descending from 24 on.
TEST(PrimalWorkspacePoolTest, CholeskySolveHasTheBitsOfTheRowByRowSums) {
  for (const Eigen::Index n : {1, 5, 8, 9, 23, 24, 25, 57}) {
    SCOPED_TRACE(n);
    DMatrix<float> L = factor_by_entries(spd(n));
    L.triangularView<Eigen::StrictlyUpper>().setConstant(std::nanf(""));
    std::vector<float> expected = rhs(n);
    for (Eigen::Index j = 0; j < n; ++j) {
      float sum = expected[static_cast<std::size_t>(j)];
      for (Eigen::Index k = 0; k < j; ++k) sum -= L(j, k) * expected[static_cast<std::size_t>(k)];
      expected[static_cast<std::size_t>(j)] = sum / L(j, j);
    }
    for (Eigen::Index j = n - 1; j >= 0; --j) {
      float sum = expected[static_cast<std::size_t>(j)];
      if (n >= 24) {
        for (Eigen::Index k = n - 1; k > j; --k) sum -= L(k, j) * expected[static_cast<std::size_t>(k)];
      } else {
        for (Eigen::Index k = j + 1; k < n; ++k) sum -= L(k, j) * expected[static_cast<std::size_t>(k)];
      }
      expected[static_cast<std::size_t>(j)] = sum / L(j, j);
    }
    std::vector<float> x = rhs(n);
    cholesky_solve(L, x);
    for (std::size_t j = 0; j < x.size(); ++j) EXPECT_EQ(x[j], expected[j]) << j;
  }
}

TEST(PrimalWorkspacePoolTest, APivotZeroToRoundingIsTakenAsEpsilonOfItsDiagonal) {
  // [[2, 3], [3, 4.5]] is singular and positive semidefinite: in single precision the
  // second pivot 4.5 − (3/√2)² rounds to −4.8e-7, within the 4ε·4.5 its sums are known
  // to, and becomes ε·4.5. [[1, 2], [2, 1]] is indefinite (pivot −3) and still fails.
  struct Case {
    float off_diagonal, second_diagonal;
    bool factors;
  };
  for (const Case c : {Case{3.0f, 4.5f, true}, Case{2.0f, 1.0f, false}}) {
    DMatrix<float> A(2, 2);
    A << (c.factors ? 2.0f : 1.0f), c.off_diagonal, c.off_diagonal, c.second_diagonal;
    DMatrix<float> L = A;
    EXPECT_EQ(cholesky_in_place(L), c.factors) << c.off_diagonal;
    if (!c.factors) {
      EXPECT_TRUE(L.isZero(0.0f));
      continue;
    }
    EXPECT_EQ(L(1, 1), std::sqrt(std::numeric_limits<float>::epsilon() * c.second_diagonal));
    EXPECT_LT((L * L.transpose() - A).cwiseAbs().maxCoeff(), 1e-6f * A.cwiseAbs().maxCoeff());
  }
}

TEST(PrimalWorkspacePoolTest, FactorCacheIsReusedForAnUnchangedHessian) {
  constexpr Eigen::Index n = 24;
  CachedPrimalWorkspace w(n, 0, 0);
  const DMatrix<float> A = spd(n);
  w.hessian = A;
  std::vector<float> x = rhs(n);
  ASSERT_TRUE(solve_cholesky_in_place(w.hessian, x, w.factor_cache, false));
  EXPECT_TRUE(w.factor_cache.valid);

  // Equal lower triangle: solved with the cached factor, H left as it is.
  w.hessian = A;
  x = rhs(n);
  ASSERT_TRUE(solve_cholesky_in_place(w.hessian, x, w.factor_cache, false));
  expect_solves(A, rhs(n), x);
  EXPECT_EQ(w.hessian, A);

  // reuse: H is not even read.
  w.hessian.setConstant(std::nanf(""));
  x = rhs(n);
  ASSERT_TRUE(solve_cholesky_in_place(w.hessian, x, w.factor_cache, true));
  expect_solves(A, rhs(n), x);

  // One changed entry refactorises.
  DMatrix<float> B = A;
  B(5, 5) += 1.0f;
  w.hessian = B;
  x = rhs(n);
  ASSERT_TRUE(solve_cholesky_in_place(w.hessian, x, w.factor_cache, false));
  expect_solves(B, rhs(n), x);
  EXPECT_NE(w.hessian, B);
  EXPECT_EQ(w.factor_cache.hessian(5, 5), B(5, 5));
}

}  // namespace
