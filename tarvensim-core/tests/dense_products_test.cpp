/*
 * Checks the dense float product and triangular solves against scalar loops that fix the order of
 * each sum, so a kernel that regroups terms fails. A fixed sine matrix and cosine vector feed the
 * tests. The two solve tests also bound the residual of the solved system, which catches a
 * reference loop and a kernel that agree on a wrong answer. Back substitution starts from the
 * vector and the rows left by the row-keeping forward pass, so that pass must run first.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_products.hpp"

namespace {

using namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton;
using algebra_sparse::DMatrix;

// Sizes below, at and across the packets of four and eight rows.
constexpr Eigen::Index kSizes[] = {1, 3, 4, 5, 7, 8, 9, 16, 17, 30, 57};

// The sine stays within [−1, 1], so diagonal entries lie in [2, 4] and the divisions by L(j, j)
// never meet zero.
DMatrix<float> filled(Eigen::Index n) {
  DMatrix<float> A(n, n);
  for (Eigen::Index c = 0; c < n; ++c)
    for (Eigen::Index r = 0; r < n; ++r)
      A(r, c) = std::sin(1.7f * static_cast<float>(r) + 0.3f * static_cast<float>(c) + 0.1f) + (r == c ? 3.0f : 0.0f);
  return A;
}

std::vector<float> vector_of(Eigen::Index n) {
  std::vector<float> x(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::cos(0.9f * static_cast<float>(i)) * 1e3f;
  return x;
}

TEST(DenseProducts, MatrixTimesVectorHasTheBitsOfTheRowByRowSums) {
  for (const Eigen::Index n : kSizes) {
    SCOPED_TRACE(n);
    const DMatrix<float> A = filled(n);
    const std::vector<float> x = vector_of(n);
    // Starts at −1 so that a product which added to y instead of overwriting it would fail.
    std::vector<float> y(x.size(), -1.0f);
    multiply_dense(A, x, y);
    for (Eigen::Index r = 0; r < n; ++r) {
      float sum = 0.0f;
      for (Eigen::Index c = 0; c < n; ++c) sum += A(r, c) * x[static_cast<std::size_t>(c)];
      EXPECT_EQ(y[static_cast<std::size_t>(r)], sum) << r;
    }
  }
}

TEST(DenseProducts, ForwardSubstitutionHasTheBitsOfTheRowByRowSumsAndReadsOnlyTheLowerTriangle) {
  for (const Eigen::Index n : kSizes) {
    SCOPED_TRACE(n);
    DMatrix<float> L = filled(n);
    // A NaN read from above the diagonal would spread into b and fail the comparison, since NaN
    // equals nothing.
    L.triangularView<Eigen::StrictlyUpper>().setConstant(std::nanf(""));
    std::vector<float> expected = vector_of(n);
    for (Eigen::Index j = 0; j < n; ++j) {
      float sum = expected[static_cast<std::size_t>(j)];
      // Entries before j already hold the solution, later ones still the right-hand side; entry 0
      // becomes 1000 / 3.0998 ≈ 322.6.
      for (Eigen::Index k = 0; k < j; ++k) sum -= L(j, k) * expected[static_cast<std::size_t>(k)];
      expected[static_cast<std::size_t>(j)] = sum / L(j, j);
    }
    std::vector<float> b = vector_of(n);
    forward_substitute(L, b);
    for (std::size_t j = 0; j < b.size(); ++j) EXPECT_EQ(b[j], expected[j]) << j;
    // It solves L·b = the right-hand side.
    const DMatrix<float> lower = L.triangularView<Eigen::Lower>();
    // The temporary vector lives only to the end of this statement, so rhs must be a copy, not a
    // Map.
    const Eigen::VectorXf rhs = Eigen::Map<const Eigen::VectorXf>(vector_of(n).data(), n);
    const Eigen::VectorXf residual = lower * Eigen::Map<const Eigen::VectorXf>(b.data(), n) - rhs;
    // The largest right-hand entry is cos(0)·1000, so the bound is about 1.
    EXPECT_LT(residual.cwiseAbs().maxCoeff(), 1e-3f * rhs.cwiseAbs().maxCoeff());
  }
}

// Keeping the rows changes no bit of b and writes L's strict lower triangle transposed,
// nothing else; the back substitution over those rows has the bits of the row-by-row sums
// from the last row down, and with the forward one solves L·Lᵀ·x = b.
TEST(DenseProducts, BackSubstitutionOverTheKeptRowsHasTheBitsOfTheRowByRowSums) {
  for (const Eigen::Index n : kSizes) {
    SCOPED_TRACE(n);
    DMatrix<float> L = filled(n);
    L.triangularView<Eigen::StrictlyUpper>().setConstant(std::nanf(""));
    std::vector<float> forward = vector_of(n);
    forward_substitute(L, forward);
    DMatrix<float> rows = DMatrix<float>::Constant(n, n, -7.0f);
    std::vector<float> x = vector_of(n);
    forward_substitute_keeping_rows(L, x, rows);
    for (std::size_t j = 0; j < x.size(); ++j) EXPECT_EQ(x[j], forward[j]) << j;
    // Column k of rows holds row k of L above the diagonal: rows(0, 2) is L(2, 0), while rows(2,
    // 2) stays −7.
    for (Eigen::Index k = 0; k < n; ++k)
      for (Eigen::Index j = 0; j < n; ++j) EXPECT_EQ(rows(j, k), j < k ? L(k, j) : -7.0f) << j << ", " << k;
    std::vector<float> expected = forward;
    for (Eigen::Index j = n - 1; j >= 0; --j) {
      float sum = expected[static_cast<std::size_t>(j)];
      for (Eigen::Index k = n - 1; k > j; --k) sum -= L(k, j) * expected[static_cast<std::size_t>(k)];
      expected[static_cast<std::size_t>(j)] = sum / L(j, j);
    }
    // The diagonal of rows still holds −7, so the divisors have to come from L.
    back_substitute(L, rows, x);
    for (std::size_t j = 0; j < x.size(); ++j) EXPECT_EQ(x[j], expected[j]) << j;
    // Assigning the triangular view writes zeros above the diagonal, which keeps the NaNs out of
    // the residual.
    const DMatrix<float> lower = L.triangularView<Eigen::Lower>();
    const Eigen::VectorXf rhs = Eigen::Map<const Eigen::VectorXf>(vector_of(n).data(), n);
    const Eigen::VectorXf residual = lower * (lower.transpose() * Eigen::Map<const Eigen::VectorXf>(x.data(), n)) - rhs;
    EXPECT_LT(residual.cwiseAbs().maxCoeff(), 1e-3f * rhs.cwiseAbs().maxCoeff());
  }
}

}  // namespace
