#include "algorithm/impulse_method/solver/common/shifted_double_ltl.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "algebra_sparse/factorization/pivot_floor.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

using algebra_sparse::factorization::elimination_tree::NO_PARENT;

/// The largest shift tried (H + D doubles every diagonal entry, far past any rounding): at
/// it a pivot below −floor is raised to its floor too.
constexpr double kLargestShift = 1.0;

}  // namespace

template <class Scalar>
ShiftedDoubleLtl::ShiftedDoubleLtl(algebra_sparse::DMatrixView<Scalar> block, std::span<const std::uint64_t> parents,
                                   std::span<const float> floors)
    : n_(static_cast<std::uint64_t>(block.rows())), parents_(parents), factor_(n_ * n_), added_(n_) {
  if (parents.size() != n_ || floors.size() != n_) tarven_utils::fault("shifted factorisation needs one entry a row");
  if (factorize(block, floors, 0.0, true)) return;
  for (double epsilon = algebra_sparse::factorization::kRelativePivotFloor;; epsilon *= 4.0) {
    if (factorize(block, floors, epsilon, epsilon < kLargestShift)) break;
  }
}

template <class Scalar>
bool ShiftedDoubleLtl::factorize(algebra_sparse::DMatrixView<Scalar> block, std::span<const float> floors,
                                 double epsilon, bool refuse_negative) {
  const std::uint64_t n = n_;
  const auto at = [&](std::uint64_t r, std::uint64_t c) -> double& { return factor_[r * n + c]; };
  double largest = 0.0;
  for (std::uint64_t k = 0; k < n; ++k) {
    const auto i = static_cast<Eigen::Index>(k);
    largest = std::max(largest, static_cast<double>(block(i, i)));
  }
  for (std::uint64_t c = 0; c < n; ++c) {
    for (std::uint64_t r = c; r < n; ++r) at(r, c) = block(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c));
  }
  for (std::uint64_t k = 0; k < n; ++k) {
    const double h = at(k, k);
    added_[k] = epsilon * (h > 0.0 ? h : largest);
    at(k, k) = h + added_[k];
  }
  // Row by row from the last: L(k, k) = √H(k, k), L(k, i) = H(k, i)/L(k, k) for the
  // ancestors i of k, then H(i, j) −= L(k, i)·L(k, j) for every ancestor i and every j on
  // i's chain (j = i included). The updates write rows above k only.
  for (std::uint64_t k = n; k-- > 0;) {
    double pivot = at(k, k);
    const double floor = floors[k];
    if (pivot < floor && !first_raised_) first_raised_ = k;
    if (refuse_negative && pivot < -floor) return false;
    if (pivot < floor) {
      added_[k] += floor - pivot;
      pivot = floor;
    }
    const double l_kk = std::sqrt(pivot);
    at(k, k) = l_kk;
    // Row k's chain, nearest ancestor first, with its L: the updates of every ancestor's
    // row then walk arrays rather than the tree.
    chain_.clear();
    chain_l_.clear();
    for (std::uint64_t i = parents_[k]; i != NO_PARENT; i = parents_[i]) {
      chain_.push_back(i);
      chain_l_.push_back(at(k, i) /= l_kk);
    }
    for (std::size_t p = 0; p < chain_.size(); ++p) {
      double* const row = &at(chain_[p], 0);
      const double l_ki = chain_l_[p];
      for (std::size_t q = p; q < chain_.size(); ++q) row[chain_[q]] -= l_ki * chain_l_[q];
    }
  }
  return true;
}

void ShiftedDoubleLtl::solve_in_place(std::span<double> b) const {
  if (b.size() != n_) tarven_utils::fault("shifted factorisation needs one entry a row");
  const std::uint64_t n = n_;
  const auto l = [&](std::uint64_t r, std::uint64_t c) { return factor_[r * n + c]; };
  // Lᵀ·y = b: row i of Lᵀ couples i with its descendants, which come later. A zero of y
  // (all rows past a unit vector's, and off its chain) hands nothing on.
  for (std::uint64_t i = n; i-- > 0;) {
    if (b[i] == 0.0) continue;
    b[i] /= l(i, i);
    for (std::uint64_t j = parents_[i]; j != NO_PARENT; j = parents_[j]) b[j] -= b[i] * l(i, j);
  }
  // L·x = y: row i of L couples i with its ancestors, which come earlier.
  for (std::uint64_t i = 0; i < n; ++i) {
    for (std::uint64_t j = parents_[i]; j != NO_PARENT; j = parents_[j]) b[i] -= l(i, j) * b[j];
    b[i] /= l(i, i);
  }
}

void ShiftedDoubleLtl::solve_in_place(std::span<float> x) const {
  if (x.size() != n_) tarven_utils::fault("shifted factorisation needs one entry a row");
  std::vector<double> b(x.begin(), x.end());
  solve_in_place(std::span<double>(b));
  std::copy(b.begin(), b.end(), x.begin());
}

void ShiftedDoubleLtl::inverse_to(algebra_sparse::DMatrixViewMut<float> target) const {
  if (static_cast<std::uint64_t>(target.rows()) != n_ || static_cast<std::uint64_t>(target.cols()) != n_) {
    tarven_utils::fault("shifted factorisation needs an n × n target");
  }
  std::vector<double> column(n_);
  for (std::uint64_t c = 0; c < n_; ++c) {
    std::fill(column.begin(), column.end(), 0.0);
    column[c] = 1.0;
    solve_in_place(std::span<double>(column));
    for (std::uint64_t r = 0; r < n_; ++r)
      target(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c)) = static_cast<float>(column[r]);
  }
}

template ShiftedDoubleLtl::ShiftedDoubleLtl(algebra_sparse::DMatrixView<float>, std::span<const std::uint64_t>,
                                            std::span<const float>);
template ShiftedDoubleLtl::ShiftedDoubleLtl(algebra_sparse::DMatrixView<double>, std::span<const std::uint64_t>,
                                            std::span<const float>);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
