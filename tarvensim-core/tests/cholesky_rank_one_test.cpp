#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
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

/// The rotations of `change_cholesky_by_rank_one` one entry at a time, as its header writes them.
void rotate_entry_by_entry(DMatrix<float>& L, const SparseRow& row, float w, float sign) {
  const Eigen::Index n = L.rows();
  Eigen::VectorXf x = Eigen::VectorXf::Zero(n);
  for (std::size_t a = 0; a < row.indices.size(); ++a)
    x[static_cast<Eigen::Index>(row.indices[a])] = std::sqrt(w) * row.values[a];
  for (Eigen::Index k = static_cast<Eigen::Index>(row.indices[0]); k < n; ++k) {
    const float pivot = L(k, k);
    const float r = std::sqrt(pivot * pivot + sign * (x[k] * x[k]));
    const float c = r / pivot;
    const float s = x[k] / pivot;
    L(k, k) = r;
    for (Eigen::Index i = k + 1; i < n; ++i) {
      L(i, k) = (L(i, k) + (sign * s) * x[i]) / c;
      x[i] = c * x[i] - s * L(i, k);
    }
  }
}

// An update and a downdate have the bits of the entry-by-entry rotations, for sizes below, at
// and across the packets of four and eight rows.
TEST(CholeskyRankOne, ChangesHaveTheBitsOfTheEntryByEntryRotations) {
  for (const Eigen::Index n : {1, 3, 4, 5, 8, 9, 16, 17, 30, 57}) {
    SCOPED_TRACE(n);
    const std::uint64_t last = static_cast<std::uint64_t>(n - 1);
    // From the first column, and from the middle on; a matrix of one or two columns
    // takes its last column alone.
    const std::vector<SparseRow> rows =
        n >= 3 ? std::vector<SparseRow>{{{0, last / 2, last}, {0.8f, -0.4f, 0.6f}}, {{last / 2, last}, {0.5f, 0.9f}}}
               : std::vector<SparseRow>{{{last}, {1.0f}}};
    for (const SparseRow& r : rows) {
      for (const bool add : {true, false}) {
        DMatrix<float> L = factor_of(spd(n) + DMatrix<float>::Identity(n, n));
        DMatrix<float> expected = L;
        std::vector<float> scratch(static_cast<std::size_t>(n));
        ASSERT_TRUE(change_cholesky_by_rank_one(L, r.view(static_cast<std::uint64_t>(n)), 0.3f, add, scratch));
        rotate_entry_by_entry(expected, r, 0.3f, add ? 1.0f : -1.0f);
        for (Eigen::Index c = 0; c < n; ++c)
          for (Eigen::Index i = c; i < n; ++i) EXPECT_EQ(L(i, c), expected(i, c)) << i << " " << c;
      }
    }
  }
}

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

std::vector<std::uint32_t> bits_of(std::span<const float> values) {
  std::vector<std::uint32_t> bits;
  for (const float value : values) bits.push_back(std::bit_cast<std::uint32_t>(value));
  return bits;
}

std::vector<std::uint32_t> bits_of(const DMatrix<float>& A) { return bits_of(std::span(A.data(), A.size())); }

// The factor's rows, kept for the back substitution, follow its rank-one changes: the
// followed factor's reused solve has the bits of a solve through that factor alone.
TEST(CholeskyRankOne, TheSolveAfterAFollowReadsTheFollowedFactorsRows) {
  BuiltWorkspace b(2);
  b.release(0);
  const PrimalRows rows{b.eq, b.uni, b.model};
  ASSERT_TRUE(follow_row_changes_in_factor(rows, b.w));
  std::vector<float> x(BuiltWorkspace::kN);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(1.0f + static_cast<float>(i));
  std::vector<float> expected = x;
  cholesky_solve(b.w.factor_cache.factor, expected);
  ASSERT_TRUE(solve_cholesky_in_place(b.w.hessian, x, b.w.factor_cache, true));
  EXPECT_EQ(bits_of(x), bits_of(expected));
}

/// The bits of an evaluation: its values and everything it leaves in the workspace.
void expect_same_evaluation(const PrimalEvaluation& a, const CachedPrimalWorkspace& x, const PrimalEvaluation& b,
                            const CachedPrimalWorkspace& y) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.cost), std::bit_cast<std::uint32_t>(b.cost));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.gauss), std::bit_cast<std::uint32_t>(b.gauss));
  EXPECT_EQ(a.hessian_unchanged, b.hessian_unchanged);
  EXPECT_EQ(bits_of(x.gradient), bits_of(y.gradient));
  EXPECT_EQ(bits_of(x.uni_forces), bits_of(y.uni_forces));
  EXPECT_EQ(bits_of(x.uni_weights), bits_of(y.uni_weights));
  EXPECT_EQ(x.uni_zones, y.uni_zones);
  EXPECT_EQ(x.factor_cache.valid, y.factor_cache.valid);
  EXPECT_EQ(bits_of(x.factor_cache.factor), bits_of(y.factor_cache.factor));
  const DMatrix<float> lower_x = x.hessian.triangularView<Eigen::Lower>();
  const DMatrix<float> lower_y = y.hessian.triangularView<Eigen::Lower>();
  EXPECT_EQ(bits_of(lower_x), bits_of(lower_y));
}

// At the iterate an accepted full trial moved to, the evaluation that takes the rows' state
// from the trial has the bits of the full one: with every row kept in its built zone, with
// rows reaching their bound (zones changed since the build), and with a step product that
// is not finite; and the gradient formed where the Hessian stands.
TEST(DenseEvaluation, AfterAnAcceptedTrialHasTheBitsOfTheFullEvaluation) {
  constexpr std::uint64_t kRows = 6, n = BuiltWorkspace::kN;
  struct Case {
    const char* what;
    float upper;  // every row's upper bound
    float alpha;
    bool finite_steps;
  };
  const Case cases[] = {
      {"no row changes", 1e6f, 0.5f, true},
      {"rows reach their bound", 0.02f, 1.0f, true},
      {"a step product is infinite", 1e6f, 0.25f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltWorkspace b(kRows);
    b.w.mass = b.mass;
    b.model.uni_weights.assign(kRows, 3.0f);
    b.model.uni_lower.assign(kRows, 0.0f);
    b.model.uni_upper.assign(kRows, c.upper);
    b.model.uni_references.assign(kRows, -0.01f);
    const PrimalRows rows{b.eq, b.uni, b.model};
    std::vector<float> v_free(n);
    for (std::uint64_t i = 0; i < n; ++i) {
      v_free[i] = 0.1f * std::sin(0.9f * static_cast<float>(i));
      b.w.v[i] = v_free[i] + 0.01f * std::cos(1.7f * static_cast<float>(i));
      b.w.step[i] = 0.02f * std::sin(2.3f * static_cast<float>(i) + 0.4f);
    }
    evaluate_primal_full(v_free, rows, b.w);
    // The line search's products and the accepted step, as the Newton iteration takes them.
    for (std::uint64_t k = 0; k < kRows; ++k) b.w.plan.uni_step[k] = rows.uni_rows.dot(k, b.w.step);
    if (!c.finite_steps) b.w.plan.uni_step[2] = std::numeric_limits<float>::infinity();
    const Eigen::VectorXf mass_times_step =
        b.mass * Eigen::Map<const Eigen::VectorXf>(b.w.step.data(), static_cast<Eigen::Index>(n));
    std::copy(mass_times_step.begin(), mass_times_step.end(), b.w.mass_times_step.begin());
    const TrialEvaluation trial = evaluate_primal_trial(c.alpha, true, rows, b.w);
    for (std::uint64_t i = 0; i < n; ++i) b.w.v[i] += c.alpha * b.w.step[i];
    for (std::uint64_t k = 0; k < kRows; ++k) b.w.plan.uni_residuals[k] += c.alpha * b.w.plan.uni_step[k];
    CachedPrimalWorkspace full = b.w;
    CachedPrimalWorkspace kept = b.w;
    const PrimalEvaluation after = evaluate_primal_after_trial(v_free, rows, b.w, trial);
    const PrimalEvaluation fresh = evaluate_primal_full(v_free, rows, full);
    expect_same_evaluation(after, b.w, fresh, full);
    if (!c.finite_steps) continue;
    // Where the Hessian stands, the gradient from M·(v − v_free) moved by the step and the
    // trial's forces: g = M·(v − v_free) + α·M·d − Σ f·J.
    std::vector<float> expected(n);
    for (std::uint64_t i = 0; i < n; ++i) {
      expected[i] = kept.mass_times_v_minus_free[i] + c.alpha * kept.mass_times_step[i];
      kept.mass_times_v_minus_free[i] += c.alpha * kept.mass_times_step[i];
    }
    for (std::uint64_t k = 0; k < kRows; ++k)
      for (std::uint64_t a = 0; a < 2; ++a) expected[b.cols[2 * k + a]] -= kept.uni_forces[k] * b.values[2 * k + a];
    gradient_after_trial(rows, kept);
    EXPECT_EQ(bits_of(kept.gradient), bits_of(expected));
  }
}

/// A Newton Hessian shaped like a mesh humanoid's: 57 DOFs whose masses span two
/// decades, M = S·(G·Gᵀ + I)·S, and 40 contact rows of up to five entries with weights
/// from 1 to 100; cond(H) is some 2·10⁴.
struct HumanoidLikeHessian {
  static constexpr Eigen::Index kN = 57;
  static constexpr std::uint64_t kRows = 40;

  HumanoidLikeHessian() : mass(spd(kN)) {
    for (Eigen::Index r = 0; r < kN; ++r) {
      const float scale = std::pow(10.0f, -static_cast<float>(r) / static_cast<float>(kN - 1));
      mass.row(r) *= scale;
      mass.col(r) *= scale;
    }
    for (std::uint64_t k = 0; k < kRows; ++k) {
      SparseRow row;
      for (std::uint64_t a = 0; a < 5; ++a) row.indices.push_back((7 * k + 11 * a) % static_cast<std::uint64_t>(kN));
      std::sort(row.indices.begin(), row.indices.end());
      row.indices.erase(std::unique(row.indices.begin(), row.indices.end()), row.indices.end());
      for (std::uint64_t a = 0; a < row.indices.size(); ++a)
        row.values.push_back(std::cos(0.9f * static_cast<float>(k) + 1.7f * static_cast<float>(a)));
      rows.push_back(row);
      weights.push_back(std::pow(10.0f, 2.0f * static_cast<float>(k % 7) / 6.0f));
    }
  }
  /// M + Σ over the active rows of w_k·J_kᵀ·J_k.
  DMatrix<float> hessian(const std::vector<bool>& active) const {
    DMatrix<float> H = mass;
    for (std::uint64_t k = 0; k < kRows; ++k)
      if (active[k]) H += weights[k] * rows[k].outer(kN);
    return H;
  }

  DMatrix<float> mass;
  std::vector<SparseRow> rows;
  std::vector<float> weights;
};

/// x = H⁻¹·b through the lower factor L.
Eigen::VectorXd solve_with(const DMatrix<float>& L, const Eigen::VectorXf& b) {
  std::vector<float> x(b.data(), b.data() + b.size());
  cholesky_solve(L, x);
  return Eigen::Map<const Eigen::VectorXf>(x.data(), b.size()).cast<double>();
}

// Forty Newton iterations' worth of zone changes (one to three rows at a time, added
// first, then removed, as the solve follows them) on one factor, refactorised only
// where a removal is refused: after each, the followed factor's solve x is within the
// normwise bound of a fresh single-precision factorisation, ‖x − x*‖∞ ≤ ε·κ(H)·‖x*‖∞
// (x* the double-precision solution), as the fresh solve is, and the two solves are
// within that of each other. A wrong update misses it by orders of magnitude.
TEST(CholeskyRankOne, AFactorFollowedThroughManyZoneChangesSolvesAsAFreshFactorisationDoes) {
  const HumanoidLikeHessian problem;
  constexpr auto n = static_cast<std::uint64_t>(HumanoidLikeHessian::kN);
  std::vector<bool> active(HumanoidLikeHessian::kRows);
  for (std::uint64_t k = 0; k < active.size(); ++k) active[k] = k % 3 != 0;
  DMatrix<float> followed = factor_of(problem.hessian(active));
  std::vector<float> scratch(n);
  Eigen::VectorXf b(HumanoidLikeHessian::kN);
  for (Eigen::Index i = 0; i < b.size(); ++i) b[i] = std::sin(0.37f * static_cast<float>(i) + 0.5f);
  double worst_followed = 0.0, worst_fresh = 0.0;
  int refused = 0;
  std::uint32_t state = 12345u;
  for (int iteration = 0; iteration < 40; ++iteration) {
    SCOPED_TRACE(iteration);
    std::vector<std::uint64_t> changed;
    state = state * 1664525u + 1013904223u;
    for (std::uint32_t c = 0; c <= (state >> 24) % 3; ++c)
      changed.push_back(((state >> (8 * c)) & 0xffu) % HumanoidLikeHessian::kRows);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    bool accepted = true;
    for (const bool add : {true, false})
      for (const std::uint64_t k : changed)
        if (accepted && active[k] != add)
          accepted = change_cholesky_by_rank_one(followed, problem.rows[k].view(n), problem.weights[k], add, scratch);
    for (const std::uint64_t k : changed) active[k] = !active[k];
    const DMatrix<float> H = problem.hessian(active);
    // A refused removal sends the solve to a new factorisation.
    if (!accepted) {
      followed = factor_of(H);
      ++refused;
      continue;
    }
    const Eigen::MatrixXd exact_h = H.cast<double>();
    const Eigen::VectorXd exact = exact_h.llt().solve(b.cast<double>());
    const Eigen::VectorXd eigenvalues = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(exact_h).eigenvalues();
    const double bound = std::numeric_limits<float>::epsilon() * eigenvalues.maxCoeff() / eigenvalues.minCoeff() *
                         exact.cwiseAbs().maxCoeff();
    const Eigen::VectorXd fresh = solve_with(factor_of(H), b);
    const Eigen::VectorXd by_updates = solve_with(followed, b);
    const double fresh_error = (fresh - exact).cwiseAbs().maxCoeff();
    const double followed_error = (by_updates - exact).cwiseAbs().maxCoeff();
    EXPECT_LE(fresh_error, bound);
    EXPECT_LE(followed_error, bound);
    EXPECT_LE((by_updates - fresh).cwiseAbs().maxCoeff(), bound);
    worst_followed = std::max(worst_followed, followed_error / bound);
    worst_fresh = std::max(worst_fresh, fresh_error / bound);
  }
  EXPECT_LT(refused, 10);
  std::printf("%d of 40 changes refused; worst error in eps·cond·|x|: followed %.3g, fresh %.3g\n", refused,
              worst_followed, worst_fresh);
}

}  // namespace
