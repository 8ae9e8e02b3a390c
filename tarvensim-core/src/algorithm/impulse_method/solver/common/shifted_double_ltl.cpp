#include "algorithm/impulse_method/solver/common/shifted_double_ltl.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "algebra_sparse/factorization/pivot_floor.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/tree_ltl_in_double.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

using algebra_sparse::factorization::elimination_tree::NO_PARENT;

/// The largest shift tried (H + D doubles every diagonal entry, far past any rounding): at
/// it a pivot below −floor is raised to its floor too.
constexpr double kLargestShift = 1.0;

}  // namespace

template <class Scalar>
ShiftedDoubleLtl::ShiftedDoubleLtl(algebra_sparse::DMatrixView<Scalar> block, std::span<const std::uint64_t> parents,
                                   std::span<const float> floors,
                                   tarven_utils::mem::object::ObjectPoolsCell& pools)
    : n_(static_cast<std::uint64_t>(block.rows())),
      parents_(parents),
      factor_(tarven_utils::mem::object::ObjectPools::take_storage<std::vector<double>>(pools, n_ * n_)),
      added_(tarven_utils::mem::object::ObjectPools::take_for_overwrite<std::vector<double>>(pools, n_)),
      run_bottoms_(tarven_utils::mem::object::ObjectPools::take_for_overwrite<std::vector<std::uint64_t>>(pools, n_)),
      runs_(tarven_utils::mem::object::ObjectPools::take_for_overwrite<std::vector<TreeRun>>(pools, n_)) {
  if (parents.size() != n_ || floors.size() != n_) tarven_utils::fault("shifted factorisation needs one entry a row");
  tree_run_lows(parents, *run_bottoms_);
  if (factorize(block, floors, 0.0, true)) return;
  for (double epsilon = algebra_sparse::factorization::kRelativePivotFloor;; epsilon *= 4.0) {
    if (factorize(block, floors, epsilon, epsilon < kLargestShift)) break;
  }
}

namespace {

/// The pivot rule of one attempt: a pivot below its floor is raised to it (the raise added
/// to `added`), or with `refuse_negative` one below −floor stops the attempt.
class RaiseToFloor final : public PivotRule {
public:
  RaiseToFloor(std::span<const float> floors, std::span<double> added, bool refuse_negative,
               std::optional<std::uint64_t>& first_raised)
      : floors_(floors), added_(added), refuse_negative_(refuse_negative), first_raised_(first_raised) {}

  std::optional<double> accept(std::uint64_t k, double pivot) override {
    const double floor = floors_[k];
    if (pivot < floor && !first_raised_) first_raised_ = k;
    if (refuse_negative_ && pivot < -floor) return std::nullopt;
    if (pivot < floor) {
      added_[k] += floor - pivot;
      return floor;
    }
    return pivot;
  }

private:
  std::span<const float> floors_;
  std::span<double> added_;
  bool refuse_negative_;
  std::optional<std::uint64_t>& first_raised_;
};

/// Two doubles: one SSE2 register.
using Packet = double __attribute__((vector_size(16)));
constexpr std::uint64_t kLanes = 2;

/// y[i] −= w·x[i] for i in [0, count): a packet of values to a step, the rest one by one,
/// each by the same two operations.
void subtract_scaled(double* y, const double* x, double w, std::uint64_t count) {
  std::uint64_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Packet a, p;
    std::memcpy(&a, y + i, sizeof a);
    std::memcpy(&p, x + i, sizeof p);
    a -= w * p;
    std::memcpy(y + i, &a, sizeof a);
  }
  for (; i < count; ++i) y[i] -= w * x[i];
}

/// Σ x[i]·y[i] over i in [0, count), in eight partial sums (four packets) added at the end,
/// so that its additions do not each wait for the one before.
double dot(const double* x, const double* y, std::uint64_t count) {
  Packet sums[4] = {};
  std::uint64_t i = 0;
  for (; i + 4 * kLanes <= count; i += 4 * kLanes) {
    for (std::uint64_t k = 0; k < 4; ++k) {
      Packet a, c;
      std::memcpy(&a, x + i + k * kLanes, sizeof a);
      std::memcpy(&c, y + i + k * kLanes, sizeof c);
      sums[k] += a * c;
    }
  }
  double sum = 0.0;
  for (; i < count; ++i) sum += x[i] * y[i];
  const Packet total = (sums[0] + sums[1]) + (sums[2] + sums[3]);
  return (total[0] + total[1]) + sum;
}

/// Columns of the source copied together into rows of the factor: each row's part of a
/// tile is then one short run, and each column's part a run down it.
constexpr std::uint64_t kCopyTile = 8;

/// to[(r0 + j)·n + c0 + k] = from[(c0 + k)·n + r0 + j] for j, k < 4: a 4 × 4 tile of the
/// column-major `from` into the row-major `to`, as four 2 × 2 tiles each transposed in two
/// SSE2 registers. Pairs rather than four-double vectors, as
/// the baseline instructions hold two doubles a register: each pair is one register from
/// load to store.
void transpose_tile(const double* from, double* to, std::uint64_t n, std::uint64_t r0, std::uint64_t c0) {
  for (std::uint64_t k = 0; k < 4; k += 2) {
    const double* const left = from + (c0 + k) * n + r0;
    const double* const right = left + n;
    for (std::uint64_t j = 0; j < 4; j += 2) {
      const __m128d a = _mm_loadu_pd(left + j);
      const __m128d b = _mm_loadu_pd(right + j);
      _mm_storeu_pd(to + (r0 + j) * n + c0 + k, _mm_unpacklo_pd(a, b));
      _mm_storeu_pd(to + (r0 + j + 1) * n + c0 + k, _mm_unpackhi_pd(a, b));
    }
  }
}

/// to[r·n + c] = from[c·n + r] for c ≤ r: the lower triangle of the column-major n × n `from`
/// into the row-major `to`.
void copy_lower_triangle(const double* from, double* to, std::uint64_t n) {
  const std::uint64_t whole = n - n % 4;
  for (std::uint64_t r0 = 4; r0 < whole; r0 += 4) {
    for (std::uint64_t c0 = 0; c0 < r0; c0 += 4) transpose_tile(from, to, n, r0, c0);
  }
  // The tiles on the diagonal, and the rows past the last whole tile.
  for (std::uint64_t r = 0; r < n; ++r) {
    const std::uint64_t first = r < whole ? r - r % 4 : 0;
    for (std::uint64_t c = first; c <= r; ++c) to[r * n + c] = from[c * n + r];
  }
}

}  // namespace

template <class Scalar>
bool ShiftedDoubleLtl::factorize(algebra_sparse::DMatrixView<Scalar> block, std::span<const float> floors,
                                 double epsilon, bool refuse_negative) {
  const std::uint64_t n = n_;
  double largest = 0.0;
  for (std::uint64_t k = 0; k < n; ++k) {
    const auto i = static_cast<Eigen::Index>(k);
    largest = std::max(largest, static_cast<double>(block(i, i)));
  }
  // factor(r, c) = H(r, c) for c ≤ r: a double block held densely (column-major, its
  // columns n apart) in 4 × 4 tiles below the diagonal transposed whole and the rest one
  // value at a time; otherwise in tiles of columns.
  bool copied = false;
  if constexpr (std::is_same_v<Scalar, double>) {
    if (static_cast<std::uint64_t>(block.outerStride()) == n) {
      copy_lower_triangle(block.data(), factor_->data(), n);
      copied = true;
    }
  }
  for (std::uint64_t c0 = 0; c0 < n && !copied; c0 += kCopyTile) {
    const std::uint64_t c1 = std::min(n, c0 + kCopyTile);
    for (std::uint64_t r = c0; r < n; ++r) {
      double* const row = factor_->data() + r * n;
      for (std::uint64_t c = c0; c < std::min(c1, r + 1); ++c) {
        row[c] = block(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c));
      }
    }
  }
  for (std::uint64_t k = 0; k < n; ++k) {
    double& h = (*factor_)[k * n + k];
    (*added_)[k] = epsilon * (h > 0.0 ? h : largest);
    h += (*added_)[k];
  }
  RaiseToFloor rule(floors, *added_, refuse_negative, first_raised_);
  return factorize_tree_ltl_in_double(std::span<double>(factor_->data(), n * n), parents_, rule, *run_bottoms_,
                                      *runs_);
}

void ShiftedDoubleLtl::solve_in_place(std::span<double> b) const {
  if (b.size() != n_) tarven_utils::fault("shifted factorisation needs one entry a row");
  const std::uint64_t n = n_;
  const double* const factor = factor_->data();
  const auto l = [&](std::uint64_t r, std::uint64_t c) { return factor[r * n + c]; };
  // Lᵀ·y = b: row i of Lᵀ couples i with its descendants, which come later. A zero of y
  // (all rows past a unit vector's, and off its chain) hands nothing on. Row i hands its
  // value to its ancestors a run of rows at a time.
  for (std::uint64_t i = n; i-- > 0;) {
    if (b[i] == 0.0) continue;
    b[i] /= l(i, i);
    for (std::uint64_t j = parents_[i]; j != NO_PARENT;) {
      const std::uint64_t bottom = (*run_bottoms_)[j];
      subtract_scaled(b.data() + bottom, factor + i * n + bottom, b[i], j - bottom + 1);
      j = parents_[bottom];
    }
  }
  // L·x = y: row i of L couples i with its ancestors, which come earlier; their sum is
  // taken a run at a time, in partial sums.
  for (std::uint64_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (std::uint64_t j = parents_[i]; j != NO_PARENT;) {
      const std::uint64_t bottom = (*run_bottoms_)[j];
      sum += dot(factor + i * n + bottom, b.data() + bottom, j - bottom + 1);
      j = parents_[bottom];
    }
    b[i] = (b[i] - sum) / l(i, i);
  }
}

void ShiftedDoubleLtl::solve_in_place(std::span<float> x) const {
  if (x.size() != n_) tarven_utils::fault("shifted factorisation needs one entry a row");
  std::vector<double> b(x.begin(), x.end());
  solve_in_place(std::span<double>(b));
  std::copy(b.begin(), b.end(), x.begin());
}

void ShiftedDoubleLtl::inverse_to(algebra_sparse::DMatrixViewMut<float> target,
                                  tarven_utils::mem::object::ObjectPoolsCell& pools) const {
  const std::uint64_t n = n_;
  if (static_cast<std::uint64_t>(target.rows()) != n || static_cast<std::uint64_t>(target.cols()) != n) {
    tarven_utils::fault("shifted factorisation needs an n × n target");
  }
  using tarven_utils::mem::object::ObjectPools;
  auto inverse = ObjectPools::take_storage<std::vector<double>>(pools, n * n);
  auto scratch = ObjectPools::take_storage<std::vector<double>>(pools, 2 * n * n);
  inverse_of_tree_ltl_in_double(std::span<const double>(factor_->data(), n * n), parents_,
                                std::span<double>(inverse->data(), n * n), std::span<double>(scratch->data(), 2 * n * n));
  // Row c holds the inverse from its diagonal on.
  for (std::uint64_t c = 0; c < n; ++c) {
    const double* const row = inverse->data() + c * n;
    const auto column = static_cast<Eigen::Index>(c);
    for (std::uint64_t r = c; r < n; ++r) {
      const auto i = static_cast<Eigen::Index>(r);
      target(i, column) = static_cast<float>(row[r]);
      target(column, i) = target(i, column);
    }
  }
}

template ShiftedDoubleLtl::ShiftedDoubleLtl(algebra_sparse::DMatrixView<float>, std::span<const std::uint64_t>,
                                            std::span<const float>, tarven_utils::mem::object::ObjectPoolsCell&);
template ShiftedDoubleLtl::ShiftedDoubleLtl(algebra_sparse::DMatrixView<double>, std::span<const std::uint64_t>,
                                            std::span<const float>, tarven_utils::mem::object::ObjectPoolsCell&);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
