// The Householder tridiagonal form and its Q: T = Qᵀ·C·Q with Q orthogonal, T as Eigen's
// Tridiagonalization gives it to rounding, and every entry with the bits of the reflectors
// taken entry by entry here (so every lane width gives those bits).

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "eigenvalue_fixtures.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_reduction.hpp"

namespace {

using tarvensim_core::pipeline::inertia_force::apply_reduction_q;
using tarvensim_core::pipeline::inertia_force::reduce_to_tridiagonal;
using tarvensim_core::pipeline::inertia_force::TridiagonalReduction;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

/// The reduction written entry by entry, in the order the header states: the bits to match.
struct EntryByEntry {
  Eigen::MatrixXd a;
  Eigen::VectorXd coefficients, diagonal, off_diagonal;
};

// Both triangles of the trailing block are kept current, because a later step reads its column
// from the lower one and whole rows from both. Column i ends with the off-diagonal entry at row i
// + 1 and v[1..] below it.
EntryByEntry entry_by_entry(Eigen::MatrixXd a) {
  const Eigen::Index n = a.rows();
  // The zero start matters: a column without a reflector never writes its coefficient, and τ = 0
  // stands for the identity. The max keeps the sizes at 0 instead of −1 for an empty matrix.
  EntryByEntry r{a, Eigen::VectorXd::Zero(std::max<Eigen::Index>(n - 1, 0)), Eigen::VectorXd(n),
                 Eigen::VectorXd(std::max<Eigen::Index>(n - 1, 0))};
  Eigen::MatrixXd& x = r.a;
  for (Eigen::Index i = 0; i + 1 < n; ++i) {
    const Eigen::Index first = i + 1, m = n - first;
    double tail = 0.0;
    for (Eigen::Index j = first + 1; j < n; ++j) tail += x(j, i) * x(j, i);
    const double x0 = x(first, i);
    double beta = x0;
    // The tail leaves out x0, since with nothing below x0 the column is already tridiagonal. At i
    // = n − 2 the tail is an empty sum, so the last off-diagonal entry goes through unreflected.
    if (tail > std::numeric_limits<double>::min()) {
      beta = std::sqrt(x0 * x0 + tail);
      // β takes the sign opposite to x0, so x0 − β adds magnitudes and cannot cancel. With x0 = 3
      // and a tail of 16, β = −5, the divisor is 8 and τ = (−5 − 3) / −5 = 1.6.
      if (x0 >= 0.0) beta = -beta;
      Eigen::VectorXd v(m);
      v[0] = 1.0;
      for (Eigen::Index j = 1; j < m; ++j) v[j] = x(first + j, i) / (x0 - beta);
      const double tau = (beta - x0) / beta;
      Eigen::VectorXd p(m), w(m);
      for (Eigen::Index row = 0; row < m; ++row) {
        double sum = 0.0;
        // p = τ·A·v, with τ multiplied into v[j] first; taking it out of the sum could round
        // differently and break the bit comparison.
        for (Eigen::Index j = 0; j < m; ++j) sum += x(first + row, first + j) * (tau * v[j]);
        p[row] = sum;
      }
      double pv = 0.0;
      for (Eigen::Index j = 0; j < m; ++j) pv += p[j] * v[j];
      // w = p − (τ/2)·(pᵀv)·v folds the two-sided product H·A·H into one rank-two update, A − v·wᵀ
      // − w·vᵀ.
      for (Eigen::Index j = 0; j < m; ++j) w[j] = p[j] + ((tau * -0.5) * pv) * v[j];
      for (Eigen::Index col = 0; col < m; ++col)
        for (Eigen::Index row = 0; row < m; ++row)
          x(first + row, first + col) -= v[row] * w[col] + w[row] * v[col];
      // Column i lies outside the block just updated, so it is free to hold v; v[0] = 1 is
      // implied, as its place goes to β.
      for (Eigen::Index j = 1; j < m; ++j) x(first + j, i) = v[j];
      r.coefficients[i] = tau;
    } else {
      for (Eigen::Index j = 1; j < m; ++j) x(first + j, i) = 0.0;
    }
    x(first, i) = beta;
    // Already final: later steps write only to rows and columns after i.
    r.diagonal[i] = x(i, i);
    r.off_diagonal[i] = beta;
  }
  if (n > 0) r.diagonal[n - 1] = x(n - 1, n - 1);
  return r;
}

struct Case {
  std::string name;
  Eigen::MatrixXd matrix;
};

std::vector<Case> cases() {
  // Column 0's tail squares below the least normal double: no reflector there.
  Eigen::MatrixXd tiny_tail = symmetric_random(7, 33);
  // Column and row are set alike to keep the matrix symmetric. The square, 1e-340, underflows to
  // 0, so column 0 gets τ = 0 and keeps x0 as its off-diagonal entry.
  tiny_tail.col(0).tail(5).setConstant(1e-170);
  tiny_tail.row(0).tail(5).setConstant(1e-170);
  Eigen::MatrixXd split = symmetric_random(12, 31);
  // With the coupling blocks zero, columns 4 and 5 have a zero tail and off-diagonal entry 5 is 0,
  // so reflectors stop and start again inside the matrix.
  split.block(6, 0, 6, 6).setZero();
  split.block(0, 6, 6, 6).setZero();
  return {
      {"a random 57 by 57", symmetric_random(57, 30)},
      {"a humanoid's tree pattern", with_tree_pattern(humanoid_dof_parents(), 32)},
      {"two uncoupled blocks", split},
      {"a diagonal (no reflector)", Eigen::VectorXd::LinSpaced(9, -1.0, 1.0).asDiagonal()},
      {"a column's tail below the least normal double squared", tiny_tail},
      {"a random 3 by 3", symmetric_random(3, 34)},
      {"a random 2 by 2", symmetric_random(2, 35)},
      {"one entry", Eigen::MatrixXd::Constant(1, 1, -0.5)},
  };
}

TEST(TridiagonalReduction, IsQtCQWithQOrthogonalAndEigensFormToRounding) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Eigen::MatrixXd& a = c.matrix;
    const Eigen::Index n = a.rows();
    TridiagonalReduction r;
    reduce_to_tridiagonal(a, 1.0, r);
    Eigen::MatrixXd q = Eigen::MatrixXd::Identity(n, n);
    apply_reduction_q(r, q);
    Eigen::MatrixXd t = Eigen::MatrixXd::Zero(n, n);
    t.diagonal() = r.diagonal;
    if (n > 1) {
      t.diagonal(1) = r.off_diagonal;
      t.diagonal(-1) = r.off_diagonal;
    }
    // n times the largest entry bounds the matrix's 2-norm, so the tolerance scales with the
    // input.
    const double norm = a.cwiseAbs().maxCoeff() * static_cast<double>(n);
    const double bound = static_cast<double>(n) * kEpsilon * norm;
    EXPECT_LE((q.transpose() * q - Eigen::MatrixXd::Identity(n, n)).cwiseAbs().maxCoeff(),
              static_cast<double>(n) * kEpsilon);
    EXPECT_LE((q.transpose() * a * q - t).cwiseAbs().maxCoeff(), bound);
    const Eigen::Tridiagonalization<Eigen::MatrixXd> eigen(a);
    EXPECT_LE((r.diagonal - eigen.diagonal()).cwiseAbs().maxCoeff(), bound);
    if (n > 1) {
      // Signs count: negating an off-diagonal entry together with the matching columns of Q would
      // still give a valid T, but not Eigen's.
      EXPECT_LE((r.off_diagonal - eigen.subDiagonal()).cwiseAbs().maxCoeff(), bound);
    }
  }
}

TEST(TridiagonalReduction, HasTheBitsOfTheReflectorsEntryByEntry) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Eigen::Index n = c.matrix.rows();
    TridiagonalReduction r;
    reduce_to_tridiagonal(c.matrix, 1.0, r);
    const EntryByEntry expected = entry_by_entry(c.matrix);
    for (Eigen::Index i = 0; i < n; ++i) {
      // The comparison has no tolerance, though 0.0 and −0.0 count as equal.
      ASSERT_EQ(r.diagonal[i], expected.diagonal[i]) << i;
      if (i + 1 == n) continue;
      ASSERT_EQ(r.off_diagonal[i], expected.off_diagonal[i]) << i;
      ASSERT_EQ(r.coefficients[i], expected.coefficients[i]) << i;
      for (Eigen::Index j = i + 2; j < n; ++j) ASSERT_EQ(r.packed(j, i), expected.a(j, i)) << j << ", " << i;
    }
    // Q·Y column by column: y −= (τ_i·(v_iᵀ·y))·v_i from the last reflector, the sum in row order.
    const Eigen::MatrixXd y = pseudo_random(n, 11, 36);
    Eigen::MatrixXd by_hand = y;
    for (Eigen::Index col = 0; col < y.cols(); ++col) {
      // Q is H_0·H_1···H_(n−2), so the last reflector acts on Y first. The index is signed: for n
      // = 1 the loop starts at −1 and does not run.
      for (Eigen::Index i = n - 2; i >= 0; --i) {
        double w = by_hand(i + 1, col);
        for (Eigen::Index j = i + 2; j < n; ++j) w += r.packed(j, i) * by_hand(j, col);
        w *= r.coefficients[i];
        by_hand(i + 1, col) -= w;
        for (Eigen::Index j = i + 2; j < n; ++j) by_hand(j, col) -= r.packed(j, i) * w;
      }
    }
    Eigen::MatrixXd applied = y;
    apply_reduction_q(r, applied);
    for (Eigen::Index col = 0; col < y.cols(); ++col)
      for (Eigen::Index row = 0; row < n; ++row) ASSERT_EQ(applied(row, col), by_hand(row, col)) << row << ", " << col;
  }
}

}  // namespace
