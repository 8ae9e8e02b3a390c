// The negative eigenpairs of a symmetric matrix against the full decomposition of Eigen's
// SelfAdjointEigenSolver, on spectra that test inverse iteration: repeated and clustered
// eigenvalues, a cluster across zero, splitting tridiagonal forms, all or none negative, and
// matrices with a humanoid tree's pattern of zeros.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "eigenvalue_fixtures.hpp"
#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"

namespace {

using tarvensim_core::pipeline::inertia_force::negative_eigenpairs;
using tarvensim_core::pipeline::inertia_force::NegativeEigenpairs;
using tarvensim_core::pipeline::inertia_force::NegativeEigenpairsScratch;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

/// Two copies of one matrix on the diagonal, coupled by nothing: every eigenvalue twice, and a
/// tridiagonal form that splits.
Eigen::MatrixXd two_uncoupled_copies(const Eigen::MatrixXd& a) {
  const Eigen::Index n = a.rows();
  Eigen::MatrixXd b = Eigen::MatrixXd::Zero(2 * n, 2 * n);
  b.topLeftCorner(n, n) = a;
  b.bottomRightCorner(n, n) = a;
  return b;
}

/// A matrix like the velocity products' symmetric part in M's basis: a spread of eigenvalues
/// over 10⁻⁸–10 of both signs, and three rows and columns of rounding noise.
Eigen::MatrixXd wide_spread_with_noise_rows(Eigen::Index n, unsigned seed) {
  std::vector<double> spectrum;
  for (Eigen::Index i = 0; i < n; ++i) {
    const double magnitude = std::pow(10.0, -8.0 + 9.0 * static_cast<double>(i) / static_cast<double>(n - 1));
    spectrum.push_back(i % 2 == 0 ? magnitude : -magnitude);
  }
  Eigen::MatrixXd a = with_spectrum(spectrum, seed);
  const Eigen::MatrixXd noise = 1e-7 * symmetric_random(n, seed + 1);
  a.topRows(3) = noise.topRows(3);
  a.leftCols(3) = noise.leftCols(3);
  return a;
}

/// `with_tree_pattern` over the humanoid's DOFs, its base's three translation rows and columns
/// scaled to rounding noise (their velocity products are zero but for rounding).
Eigen::MatrixXd tree_pattern_with_noise_rows(unsigned seed) {
  Eigen::MatrixXd a = with_tree_pattern(humanoid_dof_parents(), seed);
  a.topRows(3) *= 1e-7;
  a.leftCols(3) *= 1e-7;
  return a;
}

struct Case {
  std::string name;
  Eigen::MatrixXd matrix;
};

std::vector<Case> cases() {
  const auto [repeated, clustered, across_zero, all_negative, none_negative, zeros_among_positive] = hard_spectra();
  std::vector<Case> table{
      {"a random 57 by 57", symmetric_random(57, 1)},
      {"a random 8 by 8", symmetric_random(8, 2)},
      {"eigenvalues repeated 8, 5, 7 and 4 times", with_spectrum(repeated, 3)},
      {"clusters 1e-11 and 1e-12 wide", with_spectrum(clustered, 4)},
      {"a cluster across zero", with_spectrum(across_zero, 5)},
      {"all negative", with_spectrum(all_negative, 6)},
      {"none negative", with_spectrum(none_negative, 7)},
      {"five zeros among positive ones", with_spectrum(zeros_among_positive, 13)},
      {"the negated Wilkinson W+21", negated_wilkinson(10)},
      {"two uncoupled copies of a random matrix", two_uncoupled_copies(symmetric_random(20, 8))},
      {"a diagonal with repeated negatives", Eigen::VectorXd::LinSpaced(12, -3.0, 2.5).cwiseMin(-1.0).asDiagonal()},
      {"eigenvalues over 1e-8 to 10 and rows of noise", wide_spread_with_noise_rows(57, 9)},
      {"a humanoid's tree pattern", with_tree_pattern(humanoid_dof_parents(), 14)},
      {"a humanoid's tree pattern, its base rows at noise", tree_pattern_with_noise_rows(15)},
      {"a random matrix at 1e-200", 1e-200 * symmetric_random(30, 10)},
      {"a random matrix at 1e200", 1e200 * symmetric_random(30, 11)},
      {"zero", Eigen::MatrixXd::Zero(6, 6)},
      {"one negative entry", Eigen::MatrixXd::Constant(1, 1, -4.0)},
      {"one positive entry", Eigen::MatrixXd::Constant(1, 1, 4.0)},
  };
  return table;
}

double largest_entry(const Eigen::MatrixXd& a) { return a.size() == 0 ? 0.0 : a.cwiseAbs().maxCoeff(); }

/// The negative eigenpairs of `a` against the full decomposition's, each to rounding of ‖C‖:
/// the eigenvalues, C₋ = Z₋·Λ₋·Z₋ᵀ, the vectors orthonormal and C·z = λ·z. Prints the errors
/// where `name` is given.
void expect_the_full_decompositions_negative_part(const Eigen::MatrixXd& a, const char* name) {
  const Eigen::Index n = a.rows();
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> full(a);
  ASSERT_EQ(full.info(), Eigen::Success);
  const double norm = largest_entry(a) * static_cast<double>(n);
  const double bound = static_cast<double>(n) * kEpsilon * norm;
  const auto below = [&](double limit) {
    return static_cast<Eigen::Index>(std::ranges::count_if(full.eigenvalues(), [&](double l) { return l < limit; }));
  };
  const Eigen::Index k_full = below(0.0);
  NegativeEigenpairsScratch scratch;
  const std::optional<NegativeEigenpairs> negative = negative_eigenpairs(a, scratch);
  ASSERT_TRUE(negative.has_value());
  // An eigenvalue within rounding of zero may fall on either side of it.
  const Eigen::Index k = negative->values.size();
  ASSERT_GE(k, below(-bound));
  ASSERT_LE(k, below(bound));
  ASSERT_EQ(negative->vectors.rows(), n);
  ASSERT_EQ(negative->vectors.cols(), k);

  // The full solver's smallest eigenvalues, to rounding of ‖C‖.
  std::vector<double> values(negative->values.begin(), negative->values.end());
  std::ranges::sort(values);
  for (Eigen::Index i = 0; i < k; ++i) EXPECT_NEAR(values[static_cast<std::size_t>(i)], full.eigenvalues()[i], bound);

  const Eigen::MatrixXd& z = negative->vectors;
  const auto z_full = full.eigenvectors().leftCols(k_full);
  const Eigen::MatrixXd part = z * negative->values.asDiagonal() * z.transpose();
  const Eigen::MatrixXd part_full = z_full * full.eigenvalues().head(k_full).asDiagonal() * z_full.transpose();
  const double shown = std::max(bound, std::numeric_limits<double>::min());
  const double part_error = largest_entry(part - part_full);
  const double orthogonality = largest_entry(z.transpose() * z - Eigen::MatrixXd::Identity(k, k));
  const double residual = largest_entry(a * z - z * negative->values.asDiagonal());
  if (name != nullptr) {
    std::printf("%-48s %2td of %2td negative: C- error %.2g, orthogonality %.2g, residual %.2g of n.eps.|C|\n", name, k,
                n, part_error / shown, orthogonality / (static_cast<double>(n) * kEpsilon), residual / shown);
  }
  EXPECT_LE(part_error, bound);
  EXPECT_LE(orthogonality, static_cast<double>(n) * kEpsilon);
  EXPECT_LE(residual, bound);
}

TEST(NegativeEigenpairs, MatchTheFullDecompositionsNegativePartOnHardSpectra) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    expect_the_full_decompositions_negative_part(c.matrix, c.name.c_str());
  }
}

/// An eigenvalue repeated 8 times comes out of T's eigenvalues as shifts a few ε apart or
/// equal; inverse iteration then needs them apart by more than rounding to keep the
/// cluster's vectors orthogonal, on every rotation of the spectrum.
TEST(NegativeEigenpairs, KeepRepeatedEigenvaluesVectorsOrthogonalInEveryRotation) {
  const std::vector<double> repeated = hard_spectra().repeated;
  for (unsigned seed = 100; seed < 300; ++seed) {
    SCOPED_TRACE(seed);
    expect_the_full_decompositions_negative_part(with_spectrum(repeated, seed), nullptr);
    if (HasFailure()) return;
  }
}

TEST(NegativeEigenpairs, ANonFiniteEntryHasNoDecomposition) {
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Eigen::MatrixXd a = symmetric_random(10, 12);
    a(3, 7) = a(7, 3) = bad;
    NegativeEigenpairsScratch scratch;
    EXPECT_FALSE(negative_eigenpairs(a, scratch).has_value()) << bad;
  }
}

TEST(NegativeEigenpairs, ANonSquareMatrixHasNoDecomposition) {
  NegativeEigenpairsScratch scratch;
  EXPECT_FALSE(negative_eigenpairs(symmetric_random(10, 12).topRows(9), scratch).has_value());
  EXPECT_FALSE(negative_eigenpairs(Eigen::MatrixXd(0, 3), scratch).has_value());
}

TEST(NegativeEigenpairs, AnEmptyMatrixHasNone) {
  NegativeEigenpairsScratch scratch;
  const std::optional<NegativeEigenpairs> negative = negative_eigenpairs(Eigen::MatrixXd(0, 0), scratch);
  ASSERT_TRUE(negative.has_value());
  EXPECT_EQ(negative->values.size(), 0);
}

}  // namespace
