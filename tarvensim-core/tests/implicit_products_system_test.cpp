// The implicit velocity products' system x = (1 + h·(D̃ − Z·Λ·Zᵀ))⁻¹·b: Eigen's partial-pivot
// LU of the same matrix to rounding, and every entry with the bits of the system formed and
// solved entry by entry here (so every lane width gives those bits).

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "eigenvalue_fixtures.hpp"
#include "tarvensim_core/pipeline/inertia_force/implicit_products_system.hpp"
#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"

namespace {

using tarvensim_core::pipeline::inertia_force::negative_eigenpairs;
using tarvensim_core::pipeline::inertia_force::NegativeEigenpairs;
using tarvensim_core::pipeline::inertia_force::NegativeEigenpairsScratch;
using tarvensim_core::pipeline::inertia_force::solve_implicit_products_system;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

struct Case {
  std::string name;
  Eigen::MatrixXd reduced;  // D̃
  double h;
};

/// D̃ with the tree's pattern: a symmetric part plus a skew one, as the velocity products have.
Eigen::MatrixXd tree_products(unsigned seed, double scale) {
  const std::vector<int> parents = humanoid_dof_parents();
  const Eigen::MatrixXd symmetric = with_tree_pattern(parents, seed);
  const Eigen::MatrixXd lower = with_tree_pattern(parents, seed + 1).triangularView<Eigen::StrictlyLower>();
  return scale * (symmetric + lower - lower.transpose());
}

/// A skew matrix of integers in [−2, 2]: no negative part, and 1 + K's columns hold entries of
/// equal size, where the pivot is the first of them.
Eigen::MatrixXd integer_skew(Eigen::Index n, unsigned seed) {
  const Eigen::MatrixXd lower =
      (2.0 * pseudo_random(n, n, seed)).array().round().matrix().triangularView<Eigen::StrictlyLower>();
  return lower - lower.transpose();
}

std::vector<Case> cases() {
  return {
      {"a humanoid's tree, h·|D| near 1", tree_products(40, 300.0), 0.002},
      {"a humanoid's tree, h·|D| small", tree_products(42, 5.0), 0.002},
      {"a random 30 by 30 (pivots swap)", 50.0 * pseudo_random(30, 30, 44), 0.1},
      {"a random 5 by 5", pseudo_random(5, 5, 45), 0.5},
      {"an integer skew 20 by 20 (pivots of equal size)", integer_skew(20, 48), 1.0},
      {"one entry", Eigen::MatrixXd::Constant(1, 1, -3.0), 0.1},
  };
}

/// The system's Z and Λ: the negative eigenpairs of D̃'s symmetric part, copied out of the
/// scratch they were found in.
struct NegativePart {
  Eigen::VectorXd values;
  Eigen::MatrixXd vectors;
};

NegativePart negative_part(const Eigen::MatrixXd& reduced) {
  NegativeEigenpairsScratch scratch;
  const std::optional<NegativeEigenpairs> negative =
      negative_eigenpairs(0.5 * (reduced + reduced.transpose()), scratch);
  EXPECT_TRUE(negative.has_value());
  if (!negative) return {};
  return {negative->values, negative->vectors};
}

/// x of the system by `solve_implicit_products_system`, which solves in place of b.
Eigen::VectorXd solved(const Eigen::MatrixXd& reduced, const Eigen::MatrixXd& z, const Eigen::VectorXd& lambda,
                       double h, Eigen::VectorXd b) {
  std::vector<double> workspace;
  solve_implicit_products_system(reduced, z, lambda, h, b, workspace);
  return b;
}

/// The system formed and solved entry by entry, in the order the header states.
Eigen::VectorXd entry_by_entry(const Eigen::MatrixXd& reduced, const NegativePart& negative, double h,
                               Eigen::VectorXd b) {
  const Eigen::MatrixXd& z = negative.vectors;
  const Eigen::Index n = reduced.rows(), k = z.cols();
  Eigen::MatrixXd a(n, n);
  for (Eigen::Index c = 0; c < n; ++c) {
    for (Eigen::Index r = 0; r < n; ++r) {
      double s = 0.0;
      for (Eigen::Index j = 0; j < k; ++j) s += z(r, j) * (negative.values[j] * z(c, j));
      a(r, c) = (reduced(r, c) - s) * h;
    }
    a(c, c) += 1.0;
  }
  for (Eigen::Index j = 0; j < n; ++j) {
    Eigen::Index pivot = j;
    for (Eigen::Index r = j + 1; r < n; ++r)
      if (std::abs(a(r, j)) > std::abs(a(pivot, j))) pivot = r;
    a.row(j).swap(a.row(pivot));
    std::swap(b[j], b[pivot]);
    for (Eigen::Index r = j + 1; r < n; ++r) a(r, j) /= a(j, j);
    for (Eigen::Index c = j + 1; c < n; ++c)
      for (Eigen::Index r = j + 1; r < n; ++r) a(r, c) -= a(r, j) * a(j, c);
  }
  for (Eigen::Index j = 0; j < n; ++j)
    for (Eigen::Index r = j + 1; r < n; ++r) b[r] -= a(r, j) * b[j];
  for (Eigen::Index j = n - 1; j >= 0; --j) {
    b[j] /= a(j, j);
    for (Eigen::Index r = 0; r < j; ++r) b[r] -= a(r, j) * b[j];
  }
  return b;
}

TEST(ImplicitProductsSystem, IsEigensPartialPivotSolveOfTheSameMatrixToRounding) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Eigen::Index n = c.reduced.rows();
    const NegativePart negative = negative_part(c.reduced);
    const Eigen::VectorXd b = pseudo_random(n, 1, 46);
    const Eigen::VectorXd x = solved(c.reduced, negative.vectors, negative.values, c.h, b);
    const Eigen::MatrixXd& z = negative.vectors;
    const Eigen::MatrixXd system =
        Eigen::MatrixXd::Identity(n, n) + c.h * (c.reduced - z * negative.values.asDiagonal() * z.transpose());
    const Eigen::VectorXd expected = system.partialPivLu().solve(b);
    // Both are backward stable: the residual is rounding of |A|·|x|, the difference that over
    // A's condition.
    const double scale = system.cwiseAbs().rowwise().sum().maxCoeff() * x.cwiseAbs().maxCoeff();
    const double condition = system.norm() * system.inverse().norm();
    EXPECT_LE((system * x - b).cwiseAbs().maxCoeff(), static_cast<double>(n) * kEpsilon * scale);
    EXPECT_LE((x - expected).cwiseAbs().maxCoeff(),
              static_cast<double>(n) * kEpsilon * condition * expected.cwiseAbs().maxCoeff());
  }
}

TEST(ImplicitProductsSystem, HasTheBitsOfTheSystemSolvedEntryByEntry) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const NegativePart negative = negative_part(c.reduced);
    const Eigen::VectorXd b = pseudo_random(c.reduced.rows(), 1, 47);
    const Eigen::VectorXd x = solved(c.reduced, negative.vectors, negative.values, c.h, b);
    const Eigen::VectorXd expected = entry_by_entry(c.reduced, negative, c.h, b);
    for (Eigen::Index r = 0; r < x.size(); ++r) ASSERT_EQ(x[r], expected[r]) << r;
  }
}

TEST(ImplicitProductsSystem, ASingularSystemGivesEntriesThatAreNotFinite) {
  // 1 + h·D̃ = 0.
  const Eigen::MatrixXd reduced = -10.0 * Eigen::MatrixXd::Identity(4, 4);
  const Eigen::VectorXd x =
      solved(reduced, Eigen::MatrixXd(4, 0), Eigen::VectorXd(0), 0.1, Eigen::VectorXd::Ones(4));
  EXPECT_FALSE(x.allFinite());
}

}  // namespace
