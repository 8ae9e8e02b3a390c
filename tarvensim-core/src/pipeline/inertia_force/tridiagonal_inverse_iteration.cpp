#include "pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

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
/// The row swaps are selects, not branches: which rows swap follows the data, and the
/// mispredicted branches cost more than the arithmetic. One object factorises one T for
/// each shift in turn, in the same storage.
class ShiftedTridiagonalFactor {
 public:
  ShiftedTridiagonalFactor(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                           const Eigen::Ref<const Eigen::VectorXd>& off_diagonal, double smallest_pivot)
      : diagonal_(diagonal),
        off_diagonal_(off_diagonal),
        smallest_pivot_(smallest_pivot),
        inverse_pivot_(diagonal.size()),
        first_(diagonal.size()),
        second_(diagonal.size()),
        multiplier_(diagonal.size()),
        swapped_(diagonal.size()) {}

  void factorise(double shift) {
    const Eigen::Index n = diagonal_.size();
    double pivot = diagonal_[0] - shift, first = n > 1 ? off_diagonal_[0] : 0.0;
    for (Eigen::Index i = 0; i + 1 < n; ++i) {
      // Row i holds (pivot, first) in columns i, i + 1; row i + 1 is still T's own:
      // (e_i, d_{i+1} − σ, e_{i+1}). The larger of the two in column i is the pivot row.
      const double below = off_diagonal_[i], next_diagonal = diagonal_[i + 1] - shift;
      const double next_off = i + 2 < n ? off_diagonal_[i + 1] : 0.0;
      const bool swap = std::abs(pivot) < std::abs(below);
      const double top = raised(swap ? below : pivot), top_first = swap ? next_diagonal : first;
      const double top_second = swap ? next_off : 0.0;
      const double low = swap ? pivot : below, low_first = swap ? first : next_diagonal;
      const double low_second = swap ? 0.0 : next_off;
      const double m = low / top;
      inverse_pivot_[i] = 1.0 / top;
      first_[i] = top_first;
      second_[i] = top_second;
      multiplier_[i] = m;
      swapped_[i] = swap;
      pivot = low_first - m * top_first;
      first = low_second - m * top_second;
    }
    inverse_pivot_[n - 1] = 1.0 / raised(pivot);
  }

  /// x ← (T − σ·1)⁻¹·x, up to a positive factor; returns whether it was scaled down (its
  /// growth then passed 10¹⁰⁰). The entry each row's step depends on is carried in a register
  /// rather than read back from x, which would add a store's forwarding to every step of the
  /// chain.
  bool solve_in_place(Eigen::VectorXd& x) const {
    const Eigen::Index n = x.size();
    double carried = x[0];
    for (Eigen::Index i = 0; i + 1 < n; ++i) {
      const double next = x[i + 1];
      const double upper = swapped_[i] ? next : carried, lower = swapped_[i] ? carried : next;
      x[i] = upper;
      carried = lower - multiplier_[i] * upper;
    }
    x[n - 1] = carried * inverse_pivot_[n - 1];
    bool rescaled = false;
    double after = x[n - 1], after_next = 0.0;
    for (Eigen::Index i = n - 2; i >= 0; --i) {
      // x_i = (b_i − u2_i·x_{i+2} − u1_i·x_{i+1}) / u0_i, the older x_{i+2} first.
      after_next = std::exchange(after, ((x[i] - second_[i] * after_next) - first_[i] * after) * inverse_pivot_[i]);
      x[i] = after;
      if (std::abs(after) > kRescaleAbove) {
        x /= std::abs(after);
        after = x[i];
        after_next = x[i + 1];
        rescaled = true;
      }
    }
    return rescaled;
  }

 private:
  double raised(double pivot) const {
    return std::abs(pivot) < smallest_pivot_ ? std::copysign(smallest_pivot_, pivot) : pivot;
  }

  Eigen::Ref<const Eigen::VectorXd> diagonal_, off_diagonal_;
  double smallest_pivot_;
  Eigen::VectorXd inverse_pivot_, first_, second_, multiplier_;
  Eigen::Array<bool, Eigen::Dynamic, 1> swapped_;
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
Eigen::VectorXd pseudo_random_start(Eigen::Index size) {
  std::minstd_rand random;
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
  ShiftedTridiagonalFactor factor(diagonal, off_diagonal, smallest_pivot);
  const Eigen::VectorXd start = pseudo_random_start(n);
  Eigen::Index cluster_start = 0;
  for (Eigen::Index j = 0; j < eigenvalues.size(); ++j) {
    if (j > 0 && eigenvalues[j] - eigenvalues[j - 1] > kClusterGap * norm) cluster_start = j;
    const auto cluster = vectors.middleCols(cluster_start, j - cluster_start);
    factor.factorise(eigenvalues[j]);
    Eigen::VectorXd x = start;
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
