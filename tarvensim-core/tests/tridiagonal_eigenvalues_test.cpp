// The root-free QL/QR eigenvalues of symmetric tridiagonal matrices against Eigen's full
// solver on the dense matrix: repeated, clustered, across-zero, splitting, graded, scaled to
// the ends of the range, all- and none-negative spectra.

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "eigenvalue_fixtures.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_eigenvalues.hpp"

namespace {

using tarvensim_core::pipeline::inertia_force::tridiagonal_eigenvalues;
using tarvensim_core::pipeline::inertia_force::unreduced_block_end;

// Builds tridiagonal matrices as a diagonal and an off-diagonal one entry shorter, and checks the
// eigenvalues computed from those two vectors against Eigen's solver on the same matrix written
// out in full. The case list feeds the main comparison, which runs every case under its name and
// asks for ascending values within a bound relative to the matrix norm. Separate tests pin down
// where a matrix splits into blocks and what is returned for non-finite and empty input.
Tridiagonal random_tridiagonal(std::string name, Eigen::Index n, unsigned seed, double scale) {
  // The second random column has n entries too, and its last is dropped because n rows have n − 1
  // off-diagonals.
  const Eigen::MatrixXd entries = scale * pseudo_random(n, 2, seed);
  return {std::move(name), entries.col(0), entries.col(1).head(n - 1)};
}

/// d_i = g^i, e_i = g^(i + ½): eigenvalues over many orders of magnitude, the small ones at
/// the end of the rows with ratio g < 1.
Tridiagonal graded(std::string name, Eigen::Index n, double ratio) {
  Eigen::VectorXd d(n), e(n - 1);
  for (Eigen::Index i = 0; i < n; ++i) d[i] = std::pow(ratio, static_cast<double>(i));
  // Each off-diagonal is the geometric mean of its two diagonal neighbours, so it stays far above
  // ε·√d_i·√d_(i+1) however small the entries get, and the matrix does not split as given.
  for (Eigen::Index i = 0; i + 1 < n; ++i) e[i] = std::pow(ratio, static_cast<double>(i) + 0.5);
  return {std::move(name), d, e};
}

/// A random tridiagonal with its off-diagonal zero at some rows and below the splitting
/// threshold at others.
Tridiagonal with_splits(Eigen::Index n, unsigned seed) {
  Tridiagonal t = random_tridiagonal("splits: zeros and negligible entries", n, seed, 1.0);
  // For n = 57 this zeroes entries 10, 24, 38 and 52 and sets 3, 17, 31 and 45 to 1e-19.
  for (Eigen::Index i = 3; i + 1 < n; i += 7) t.off_diagonal[i] = i % 2 == 0 ? 0.0 : 1e-19;
  // Zeros at both ends cut the first and last rows off as blocks of one.
  t.off_diagonal[0] = 0.0;
  t.off_diagonal[n - 2] = 0.0;
  return t;
}

std::vector<Tridiagonal> tridiagonal_cases() {
  const HardSpectra s = hard_spectra();
  const Eigen::Index n = 57;
  // The squares of entries near 1e-200 underflow to 0 and those near 1e200 overflow to infinity,
  // so the four scaled cases catch squaring done without rescaling. The Wilkinson matrix can take
  // ones beside its diagonal because the signs of the off-diagonals do not change the eigenvalues
  // of a tridiagonal matrix.
  return {
      random_tridiagonal("a random 57 by 57", n, 1, 1.0),
      random_tridiagonal("a random 2 by 2", 2, 2, 1.0),
      random_tridiagonal("a random 3 by 3", 3, 3, 1.0),
      reduced("a random dense 57 by 57, reduced", symmetric_random(n, 4)),
      reduced("eigenvalues repeated 8, 5, 7 and 4 times", with_spectrum(s.repeated, 5)),
      reduced("clusters 1e-11 and 1e-12 wide", with_spectrum(s.clustered, 6)),
      reduced("a cluster across zero", with_spectrum(s.across_zero, 7)),
      reduced("all negative", with_spectrum(s.all_negative, 8)),
      reduced("none negative", with_spectrum(s.none_negative, 9)),
      reduced("five zeros among positive ones", with_spectrum(s.zeros_among_positive, 10)),
      reduced("the negated Wilkinson W+21", negated_wilkinson(10)),
      {"the Wilkinson W+21", -negated_wilkinson(10).diagonal(), Eigen::VectorXd::Ones(20)},
      with_splits(n, 11),
      graded("graded down by 1/10", 30, 0.1),
      graded("graded up by 10", 30, 10.0),
      graded("graded down by 1/2", n, 0.5),
      {"a constant diagonal, ones beside it", Eigen::VectorXd::Constant(n, 2.0), Eigen::VectorXd::Ones(n - 1)},
      {"a negative diagonal, no off-diagonal", Eigen::VectorXd::LinSpaced(12, -3.0, 2.5),
       Eigen::VectorXd::Zero(11)},
      random_tridiagonal("a random 40 by 40 at 1e-200", 40, 12, 1e-200),
      random_tridiagonal("a random 40 by 40 at 1e-305", 40, 13, 1e-305),
      random_tridiagonal("a random 40 by 40 at 1e200", 40, 14, 1e200),
      random_tridiagonal("a random 40 by 40 at 1e300", 40, 15, 1e300),
      {"zero", Eigen::VectorXd::Zero(6), Eigen::VectorXd::Zero(5)},
      {"one entry", Eigen::VectorXd::Constant(1, -4.0), Eigen::VectorXd(0)},
  };
}

Eigen::MatrixXd dense(const Tridiagonal& t) {
  const Eigen::Index n = t.diagonal.size();
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
  a.diagonal() = t.diagonal;
  // Both sides are filled because the row sums in the norm need the whole matrix; with one row
  // these diagonals are empty.
  a.diagonal(1) = t.off_diagonal;
  a.diagonal(-1) = t.off_diagonal;
  return a;
}

/// ‖T‖∞, the largest row sum of |T|.
double row_sum_norm(const Eigen::MatrixXd& a) { return a.size() == 0 ? 0.0 : a.cwiseAbs().rowwise().sum().maxCoeff(); }

TEST(TridiagonalEigenvalues, MatchTheFullSolverWithinNEpsNormOnHardSpectra) {
  for (const Tridiagonal& t : tridiagonal_cases()) {
    SCOPED_TRACE(t.name);
    const Eigen::Index n = t.diagonal.size();
    const Eigen::MatrixXd a = dense(t);
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> full(a, Eigen::EigenvaluesOnly);
    ASSERT_EQ(full.info(), Eigen::Success);
    Eigen::VectorXd values(n);
    std::vector<double> squared_off;
    ASSERT_TRUE(tridiagonal_eigenvalues(t.diagonal, t.off_diagonal, values, squared_off));
    // The bound is absolute for the whole spectrum: at 57 rows it is about 1.3e-14·‖T‖∞, so tiny
    // eigenvalues of a graded matrix are not held to relative accuracy. For the zero matrix it is
    // 0 and the values must match exactly.
    const double bound = static_cast<double>(n) * std::numeric_limits<double>::epsilon() * row_sum_norm(a);
    // Entries are compared by position, which works because Eigen also returns its eigenvalues in
    // ascending order.
    const double error = n == 0 ? 0.0 : (values - full.eigenvalues()).cwiseAbs().maxCoeff();
    std::printf("%-44s %2td rows: largest difference %.2g of n.eps.|T|\n", t.name.c_str(), n,
                bound == 0.0 ? error : error / bound);
    EXPECT_LE(error, bound);
    for (Eigen::Index i = 1; i < n; ++i) EXPECT_LE(values[i - 1], values[i]) << "ascending at " << i;
  }
}

TEST(TridiagonalEigenvalues, SplitWhereTheOffDiagonalIsBelowRoundingOfItsNeighbours) {
  Eigen::VectorXd d(5), e(4);
  d << 1.0, 4.0, 1e-20, 1e-20, 1e-20;
  e << 1e-16, 2e-16, 1e-35, 1e-37;
  // ε·√1·√4 = 4.4e-16 splits 1e-16 off; ε·√4·√1e-20 = 4.4e-26 keeps 2e-16, and ε·1e-20 =
  // 2.2e-36 keeps 1e-35 (however small against ‖T‖) but splits 1e-37 off.
  EXPECT_EQ(unreduced_block_end(d, e, 0), 0);
  // The result is the last row of the block, itself included: from row 1 the entries 2e-16 and
  // 1e-35 hold and 1e-37 breaks, giving 3. A threshold of ε·4 = 8.9e-16 taken from the largest
  // entry would have split at 2e-16 already.
  EXPECT_EQ(unreduced_block_end(d, e, 1), 3);
  EXPECT_EQ(unreduced_block_end(d, e, 4), 4);
}

TEST(TridiagonalEigenvalues, ANonFiniteEntryHasNone) {
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Tridiagonal t = random_tridiagonal("", 10, 16, 1.0);
    Eigen::VectorXd values(10);
    std::vector<double> squared_off;
    t.off_diagonal[4] = bad;
    EXPECT_FALSE(tridiagonal_eigenvalues(t.diagonal, t.off_diagonal, values, squared_off)) << bad;
    // A finite value goes back in so that the second call fails on the diagonal entry alone.
    t.off_diagonal[4] = 0.5;
    t.diagonal[7] = bad;
    EXPECT_FALSE(tridiagonal_eigenvalues(t.diagonal, t.off_diagonal, values, squared_off)) << bad;
  }
}

TEST(TridiagonalEigenvalues, AnEmptyMatrixHasNone) {
  Eigen::VectorXd values(0);
  std::vector<double> squared_off;
  // No rows counts as success with no values to write, unlike a non-finite entry, which returns
  // false.
  EXPECT_TRUE(tridiagonal_eigenvalues(Eigen::VectorXd(0), Eigen::VectorXd(0), values, squared_off));
}

}  // namespace
