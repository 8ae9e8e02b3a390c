#include "pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tarvensim_core::pipeline::inertia_force {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

/// Solves after which an eigenvector that has not settled is given up (LAPACK's dstein
/// stops at five).
constexpr int kMostSolves = 6;

/// Eigenvalues closer than this fraction of ‖T‖ share a cluster (as dstein's).
constexpr double kClusterGap = 1e-3;

/// A back substitution's partial solution larger than this is scaled down, which keeps the
/// direction: with pivots of ε·‖T‖ each step may grow it some 10¹⁶ times.
constexpr double kRescaleAbove = 1e100;

/// T − σ·1 = P·L·U by Gaussian elimination with partial pivoting: U has two superdiagonals,
/// L one multiplier a column. A pivot smaller than `smallest_pivot` (ε·‖T‖) is raised to it,
/// a perturbation of T at rounding that keeps (T − σ·1)⁻¹ finite where σ is an eigenvalue.
class ShiftedTridiagonalFactor {
 public:
  ShiftedTridiagonalFactor(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                           const Eigen::Ref<const Eigen::VectorXd>& off_diagonal, double shift, double smallest_pivot)
      : pivot_(diagonal.array() - shift),
        first_(Eigen::VectorXd::Zero(diagonal.size())),
        second_(Eigen::VectorXd::Zero(diagonal.size())),
        multiplier_(off_diagonal.size()),
        swapped_(static_cast<std::size_t>(off_diagonal.size())) {
    const Eigen::Index n = diagonal.size();
    first_.head(n - 1) = off_diagonal;
    for (Eigen::Index i = 0; i + 1 < n; ++i) {
      // Row i holds (pivot_i, first_i) in columns i, i + 1; row i + 1 is still T's own:
      // (e_i, d_{i+1} − σ, e_{i+1}).
      const double below = off_diagonal[i];
      swapped_[static_cast<std::size_t>(i)] = std::abs(pivot_[i]) < std::abs(below);
      if (!swapped_[static_cast<std::size_t>(i)]) {
        raise_small_pivot(i, smallest_pivot);
        multiplier_[i] = below / pivot_[i];
        pivot_[i + 1] -= multiplier_[i] * first_[i];
        continue;
      }
      multiplier_[i] = pivot_[i] / below;
      const double upper_first = pivot_[i + 1], upper_second = i + 2 < n ? first_[i + 1] : 0.0;
      pivot_[i + 1] = first_[i] - multiplier_[i] * upper_first;
      if (i + 2 < n) first_[i + 1] = -multiplier_[i] * upper_second;
      pivot_[i] = below;
      first_[i] = upper_first;
      second_[i] = upper_second;
    }
    raise_small_pivot(n - 1, smallest_pivot);
  }

  /// x ← (T − σ·1)⁻¹·x, up to a positive factor; returns whether it was scaled down (its
  /// growth then passed 10¹⁰⁰).
  bool solve_in_place(Eigen::VectorXd& x) const {
    const Eigen::Index n = x.size();
    for (Eigen::Index i = 0; i + 1 < n; ++i) {
      if (swapped_[static_cast<std::size_t>(i)]) std::swap(x[i], x[i + 1]);
      x[i + 1] -= multiplier_[i] * x[i];
    }
    bool rescaled = false;
    for (Eigen::Index i = n - 1; i >= 0; --i) {
      double sum = x[i];
      if (i + 1 < n) sum -= first_[i] * x[i + 1];
      if (i + 2 < n) sum -= second_[i] * x[i + 2];
      x[i] = sum / pivot_[i];
      if (std::abs(x[i]) > kRescaleAbove) {
        x /= std::abs(x[i]);
        rescaled = true;
      }
    }
    return rescaled;
  }

 private:
  void raise_small_pivot(Eigen::Index i, double smallest_pivot) {
    if (std::abs(pivot_[i]) < smallest_pivot) pivot_[i] = std::copysign(smallest_pivot, pivot_[i]);
  }

  Eigen::VectorXd pivot_, first_, second_, multiplier_;
  std::vector<bool> swapped_;
};

/// Removes from x its components along `basis`'s orthonormal columns, a second time where
/// the first pass cancelled most of x (Kahan–Parlett: twice is enough).
void orthogonalize_against(Eigen::VectorXd& x, const Eigen::Ref<const Eigen::MatrixXd>& basis) {
  for (int pass = 0; pass < 2; ++pass) {
    const double before = x.norm();
    for (Eigen::Index k = 0; k < basis.cols(); ++k) x -= basis.col(k).dot(x) * basis.col(k);
    if (x.norm() >= 0.7 * before) return;
  }
}

/// A start with a component along every eigenvector, the same on every run.
Eigen::VectorXd pseudo_random_start(Eigen::Index size, Eigen::Index column) {
  std::minstd_rand random(static_cast<std::minstd_rand::result_type>(column + 1));
  Eigen::VectorXd x(size);
  for (Eigen::Index i = 0; i < size; ++i) {
    x[i] = 2.0 * static_cast<double>(random()) / static_cast<double>(std::minstd_rand::max()) - 1.0;
  }
  return x.normalized();
}

/// ‖T‖∞ of the symmetric tridiagonal matrix.
double infinity_norm(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                     const Eigen::Ref<const Eigen::VectorXd>& off_diagonal) {
  Eigen::VectorXd rows = diagonal.cwiseAbs();
  rows.head(off_diagonal.size()) += off_diagonal.cwiseAbs();
  rows.tail(off_diagonal.size()) += off_diagonal.cwiseAbs();
  return rows.maxCoeff();
}

}  // namespace

bool tridiagonal_eigenvectors(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                              const Eigen::Ref<const Eigen::VectorXd>& off_diagonal,
                              const Eigen::Ref<const Eigen::VectorXd>& eigenvalues, Eigen::Ref<Eigen::MatrixXd> vectors) {
  const Eigen::Index n = diagonal.size();
  const double norm = infinity_norm(diagonal, off_diagonal);
  const double smallest_pivot = std::max(kEpsilon * norm, std::numeric_limits<double>::min());
  // A solve's growth ‖x⁺‖ from a unit x bounds the residual ‖(T − λ·1)·x̂‖ by 1/‖x⁺‖; settled
  // at dstein's n^1.5·ε·‖T‖ or below.
  const double settled_growth = 1.0 / (4.0 * static_cast<double>(n) * std::sqrt(static_cast<double>(n)) * kEpsilon *
                                       std::max(norm, std::numeric_limits<double>::min()));
  Eigen::Index cluster_start = 0;
  for (Eigen::Index j = 0; j < eigenvalues.size(); ++j) {
    if (j > 0 && eigenvalues[j] - eigenvalues[j - 1] > kClusterGap * norm) cluster_start = j;
    const auto cluster = vectors.middleCols(cluster_start, j - cluster_start);
    const ShiftedTridiagonalFactor factor(diagonal, off_diagonal, eigenvalues[j], smallest_pivot);
    Eigen::VectorXd x = pseudo_random_start(n, j);
    int settled_solves = 0;
    for (int solve = 0; solve < kMostSolves && settled_solves < 2; ++solve) {
      const bool rescaled = factor.solve_in_place(x);
      orthogonalize_against(x, cluster);
      const double growth = x.norm();
      if (!std::isfinite(growth) || growth == 0.0) return false;
      x /= growth;
      // The solve after the one that settles takes out what is left of the neighbours.
      if (rescaled || growth >= settled_growth || settled_solves > 0) ++settled_solves;
    }
    if (settled_solves < 2) return false;
    vectors.col(j) = x;
  }
  return true;
}

}  // namespace tarvensim_core::pipeline::inertia_force
