#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/cholesky_rank_one.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_evaluation.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/factor_row_changes.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/primal_workspace_pool.hpp"

namespace {

using namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton;
using algebra_sparse::DMatrix;
using algebra_sparse::csv::CsVecView;

/// A well-conditioned dense SPD matrix: G·Gᵀ + I.
DMatrix<float> spd(Eigen::Index n) {
  DMatrix<float> G(n, n);
  for (Eigen::Index c = 0; c < n; ++c)
    for (Eigen::Index r = 0; r < n; ++r)
      G(r, c) = 0.3f * std::sin(1.3f * static_cast<float>(r) + 0.7f * static_cast<float>(c) + 0.2f);
  return G * G.transpose() + DMatrix<float>::Identity(n, n);
}

/// The lower factor of A, its strict upper triangle filled with 99 (never to be read or written).
DMatrix<float> factor_of(const DMatrix<float>& A) {
  DMatrix<float> L = A;
  EXPECT_TRUE(cholesky_in_place(L));
  L.triangularView<Eigen::StrictlyUpper>().setConstant(99.0f);
  return L;
}

DMatrix<float> product_of(const DMatrix<float>& L) {
  const DMatrix<float> lower = L.triangularView<Eigen::Lower>();
  return lower * lower.transpose();
}

struct SparseRow {
  std::vector<std::uint64_t> indices;
  std::vector<float> values;
  CsVecView<float> view(std::uint64_t n) const { return {indices, values, n}; }
  DMatrix<float> outer(Eigen::Index n) const {
    Eigen::VectorXf x = Eigen::VectorXf::Zero(n);
    for (std::size_t a = 0; a < indices.size(); ++a) x[static_cast<Eigen::Index>(indices[a])] = values[a];
    return x * x.transpose();
  }
};

float largest(const DMatrix<float>& A) { return A.cwiseAbs().maxCoeff(); }

// Adding w·rᵀ·r to a factor and removing it again: each factor's L·Lᵀ is the matrix
// it stands for to rounding, and the strict upper triangle is not touched. Rows from
// the first column, the middle and the last alone.
TEST(CholeskyRankOne, AddedAndRemovedRowsGiveTheFactorsOfTheChangedMatrices) {
  struct Case {
    Eigen::Index n;
    SparseRow row;
    float weight;
  };
  const Case cases[] = {
      {24, {{0, 3, 23}, {1.0f, -0.5f, 0.25f}}, 2.0f},
      {57, {{20, 21, 40, 56}, {0.3f, 1.0f, -0.7f, 0.1f}}, 50.0f},
      {57, {{56}, {1.0f}}, 1e3f},
      {30, {{0, 1, 2, 3, 4, 5}, {1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f}}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const auto n = static_cast<std::uint64_t>(c.n);
    const DMatrix<float> A = spd(c.n);
    const DMatrix<float> B = A + c.weight * c.row.outer(c.n);
    std::vector<float> scratch(n);
    DMatrix<float> L = factor_of(A);
    ASSERT_TRUE(change_cholesky_by_rank_one(L, c.row.view(n), c.weight, true, scratch));
    EXPECT_LT(largest(product_of(L) - B), 1e-5f * largest(B));
    ASSERT_TRUE(change_cholesky_by_rank_one(L, c.row.view(n), c.weight, false, scratch));
    EXPECT_LT(largest(product_of(L) - A), 1e-5f * largest(B));
    for (Eigen::Index col = 1; col < c.n; ++col)
      for (Eigen::Index r = 0; r < col; ++r) ASSERT_EQ(L(r, col), 99.0f) << r << ", " << col;
  }
}

// A removal is refused when the matrix left would not be positive definite, or so near
// singular that the row's rounding would dominate it; any non-finite value is refused.
TEST(CholeskyRankOne, RemovalsThatLeaveNoSoundFactorAreRefused) {
  constexpr std::uint64_t n = 24;
  const SparseRow row{{2, 7}, {1.0f, 0.5f}};
  struct Case {
    const char* what;
    float held;     // the row's weight in the factored matrix
    float removed;  // the weight removed
    bool accepted;
  };
  const Case cases[] = {
      {"the weight held", 1e2f, 1e2f, true},
      {"more than is held", 1.0f, 3.0f, false},
      {"a stiff row whose removal leaves 1e-4 of the pivot", 1e4f, 1e4f, false},
      {"a NaN weight", 1.0f, std::numeric_limits<float>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DMatrix<float> L = factor_of(DMatrix<float>::Identity(n, n) + c.held * row.outer(n));
    std::vector<float> scratch(n);
    EXPECT_EQ(change_cholesky_by_rank_one(L, row.view(n), c.removed, false, scratch), c.accepted);
  }
  DMatrix<float> L = factor_of(DMatrix<float>::Identity(n, n));
  std::vector<float> scratch(n);
  EXPECT_FALSE(change_cholesky_by_rank_one(L, row.view(n), std::numeric_limits<float>::infinity(), true, scratch));
}

/// `rows` unilateral rows over a 24-DOF workspace with M = spd(24), every row
/// quadratic with weight 3 at the last build, and the factor of that build cached.
struct BuiltWorkspace {
  explicit BuiltWorkspace(std::uint64_t rows) : w(kN, 0, rows) {
    for (std::uint64_t r = 0; r < rows; ++r) {
      offsets.push_back(2 * (r + 1));
      cols.insert(cols.end(), {r, r + 5});
      values.insert(values.end(), {1.0f, -0.5f});
    }
    uni.J_uni = {offsets, cols, values, kN};
    mass = spd(static_cast<Eigen::Index>(kN));
    built = mass;
    for (std::uint64_t r = 0; r < rows; ++r) built += 3.0f * row(r).outer(static_cast<Eigen::Index>(kN));
    w.hessian = built;
    std::fill(w.uni_weights.begin(), w.uni_weights.end(), 3.0f);
    std::fill(w.uni_weights_at_build.begin(), w.uni_weights_at_build.end(), 3.0f);
    std::fill(w.uni_zones_at_build.begin(), w.uni_zones_at_build.end(), std::uint8_t{kZoneQuadratic});
    w.last_build_recorded = true;
    std::vector<float> b(kN, 1.0f);
    EXPECT_TRUE(solve_cholesky_in_place(w.hessian, b, w.factor_cache, false));
  }
  SparseRow row(std::uint64_t r) const { return {{r, r + 5}, {1.0f, -0.5f}}; }
  /// Row r leaves its quadratic zone.
  void release(std::uint64_t r) {
    w.uni_weights[r] = 0.0f;
    w.uni_zones[r] = kZoneFree;
    built -= 3.0f * row(r).outer(static_cast<Eigen::Index>(kN));
  }

  static constexpr std::uint64_t kN = 24;
  std::vector<std::uint64_t> offsets{0}, cols;
  std::vector<float> values;
  CachedPrimalWorkspace w;
  DMatrix<float> mass, built;
  tarvensim_core::algorithm::impulse_method::solver::constraint::UnilateralConstraintsView uni;
  tarvensim_core::algorithm::impulse_method::solver::constraint::EqualityConstraintsView eq;
  ConstraintModel model;
};

// Up to n/8 changed rows (3 of 24 DOFs) are followed in the factor, which then solves
// the changed Hessian, and the rows' states are recorded as built; a fourth sends the
// evaluation to a new factorisation, the factor invalidated.
TEST(CholeskyRankOne, TheFactorFollowsUpToAnEighthOfTheDofsInChangedRows) {
  for (const std::uint64_t changed : {1u, 3u, 4u}) {
    SCOPED_TRACE(changed);
    BuiltWorkspace b(6);
    for (std::uint64_t r = 0; r < changed; ++r) b.release(r);
    const PrimalRows rows{b.eq, b.uni, b.model};
    const bool followed = follow_row_changes_in_factor(rows, b.w);
    EXPECT_EQ(followed, changed <= 3);
    EXPECT_EQ(b.w.factor_cache.valid, followed);
    if (!followed) continue;
    EXPECT_LT(largest(product_of(b.w.factor_cache.factor) - b.built), 1e-5f * largest(b.built));
    EXPECT_EQ(b.w.uni_weights_at_build, b.w.uni_weights);
    EXPECT_EQ(b.w.uni_zones_at_build, b.w.uni_zones);
  }
}

// A factor moved by rank-one changes no longer factorises the Hessian kept beside it:
// handed that Hessian again, the solve factorises it anew rather than reuse the factor.
TEST(CholeskyRankOne, AFollowedFactorIsNotReusedForTheHessianOfItsLastFactorisation) {
  BuiltWorkspace b(2);
  const DMatrix<float> factorised = b.built;
  b.release(0);
  const PrimalRows rows{b.eq, b.uni, b.model};
  ASSERT_TRUE(follow_row_changes_in_factor(rows, b.w));
  b.w.hessian = factorised;
  std::vector<float> x(BuiltWorkspace::kN, 1.0f);
  ASSERT_TRUE(solve_cholesky_in_place(b.w.hessian, x, b.w.factor_cache, false));
  const Eigen::VectorXf residual =
      factorised * Eigen::Map<const Eigen::VectorXf>(x.data(), static_cast<Eigen::Index>(x.size())) -
      Eigen::VectorXf::Ones(static_cast<Eigen::Index>(x.size()));
  EXPECT_LT(residual.cwiseAbs().maxCoeff(), 1e-5f);
}

}  // namespace
