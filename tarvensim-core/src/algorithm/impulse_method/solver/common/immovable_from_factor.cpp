#include "tarvensim_core/algorithm/impulse_method/solver/common/immovable_from_factor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/immovable_rows.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

using algebra_sparse::factorization::elimination_tree::NO_PARENT;
using tarven_utils::mem::object::ObjectPools;

/// Blocks of at least this many rows are not judged (every γ of the bound stays below 2⁻³⁰).
constexpr std::uint64_t kLargestJudgedBlock = 4096;
/// Unit roundoffs of double and single precision.
constexpr double kDoubleUnit = 0x1p-53;
constexpr double kSingleUnit = 0x1p-24;
/// Single precision's rounding below its normal range, of 2⁻¹⁴⁸·(m + 1)·(|J|₁ + 1)² in all.
constexpr double kSingleUnderflow = 0x1p-148;
/// The largest single-precision partial value the guard lets the usual path form.
constexpr double kSingleGuard = 0x1p120;
/// The rounding of the bound's own few operations.
constexpr double kBoundRounding = 1.0 + 0x1p-40;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// γ_k = k·unit/(1 − k·unit).
double rounding_gamma(double k, double unit) { return k * unit / (1.0 - k * unit); }

}  // namespace

ImmovableFromFactor::ImmovableFromFactor(std::span<const double> l, std::span<const std::uint64_t> parents,
                                         tarven_utils::mem::object::ObjectPoolsCell& pools)
    : l_(l),
      parents_(parents),
      n_(parents.size()),
      z_(ObjectPools::take_storage<std::vector<double>>(pools, n_)),
      g_(ObjectPools::take_storage<std::vector<double>>(pools, n_)),
      y_(ObjectPools::take_storage<std::vector<double>>(pools, n_)),
      bottoms_(ObjectPools::take_storage<std::vector<std::uint64_t>>(pools, n_)),
      on_chain_(ObjectPools::take_sized<std::vector<std::uint8_t>>(pools, n_)),
      chain_(ObjectPools::take_storage<std::vector<std::uint64_t>>(pools, n_)) {
  if (l.size() != n_ * n_) tarven_utils::fault("immovable check needs an n × n factor");
  std::uint64_t* const bottoms = bottoms_->data();
  for (std::uint64_t k = 0; k < n_; ++k) bottoms[k] = k > 0 && parents[k] == k - 1 ? bottoms[k - 1] : k;
}

template <class F>
void ImmovableFromFactor::for_each_ancestor_run(std::uint64_t i, F&& f) const {
  const std::uint64_t* const bottoms = bottoms_->data();
  for (std::uint64_t j = parents_[i]; j != NO_PARENT;) {
    const std::uint64_t bottom = bottoms[j];
    f(bottom, j + 1);
    j = parents_[bottom];
  }
}

std::uint64_t ImmovableFromFactor::mark_chains(const algebra_sparse::csv::CsVecView<float>& row, std::uint64_t begin) {
  std::uint8_t* const on_chain = on_chain_->data();
  std::uint64_t previous = 0;
  for (std::size_t e = 0; e < row.indices.size(); ++e) {
    const std::uint64_t dof = row.indices[e];
    // Strictly ascending inside the block: each entry a DOF of its own.
    if (dof < begin || dof - begin >= n_ || (e > 0 && dof <= previous)) return chain_length_ = 0;
    previous = dof;
    for (std::uint64_t a = dof - begin; a != NO_PARENT && on_chain[a] == 0; a = parents_[a]) on_chain[a] = 1;
  }
  // The marked DOFs from the last (the last entry's is the highest).
  std::uint64_t* const chain = chain_->data();
  chain_length_ = 0;
  for (std::uint64_t a = previous - begin + 1; a-- > 0;) {
    if (on_chain[a] != 0) chain[chain_length_++] = a;
  }
  return chain_length_;
}

void ImmovableFromFactor::unmark(const algebra_sparse::csv::CsVecView<float>& row, std::uint64_t begin) {
  std::uint8_t* const on_chain = on_chain_->data();
  for (const std::uint64_t dof : row.indices) {
    if (dof < begin || dof - begin >= n_) break;
    for (std::uint64_t a = dof - begin; a != NO_PARENT && on_chain[a] != 0; a = parents_[a]) on_chain[a] = 0;
  }
}

FactorBound ImmovableFromFactor::bound(const algebra_sparse::csv::CsVecView<float>& row, std::uint64_t begin,
                                       double threshold) {
  FactorBound result{0.0, kInfinity};
  if (n_ >= kLargestJudgedBlock || row.indices.empty() || row.indices.size() != row.values.size()) return result;
  // The row's last DOF has no descendant among its chains: its ẑ is J/L there, the first term
  // of W_d, which most rows' already reach the threshold with.
  const std::uint64_t last = row.indices.back();
  if (last >= begin && last - begin < n_) {
    const std::uint64_t k = last - begin;
    const double z_last = row.values.back() / l_[k * n_ + k];
    result.w = z_last * z_last;
    if (!(result.w < threshold)) return result;
  }
  const std::span<const std::uint64_t> chain(chain_->data(), mark_chains(row, begin));
  unmark(row, begin);
  if (chain.empty()) return result;
  const double* const l = l_.data();
  const std::uint64_t n = n_;
  double* const z = z_->data();
  double* const g = g_->data();
  double* const y = y_->data();
  for (const std::uint64_t a : chain) z[a] = g[a] = y[a] = 0.0;
  double sum_j = 0.0;
  double smallest_j = kInfinity;
  for (std::size_t e = 0; e < row.indices.size(); ++e) {
    const std::uint64_t j = row.indices[e] - begin;
    const double value = row.values[e];
    z[j] = value;
    g[j] = std::fabs(value);
    sum_j += std::fabs(value);
    smallest_j = std::min(smallest_j, std::fabs(value));
  }
  // ẑ = L⁻ᵀ·Jᵀ from the last row: Lᵀ couples a row with its descendants, and each row hands
  // its value on to its ancestors, a run of consecutive rows at a time.
  double w = 0.0;
  for (const std::uint64_t i : chain) {
    const double* const li = l + i * n;
    const double zi = z[i] / li[i];
    z[i] = zi;
    w += zi * zi;
    // The sum only grows: once at the threshold, the row cannot be certain.
    if (!(w < threshold)) {
      result.w = w;
      return result;
    }
    for_each_ancestor_run(i, [&](std::uint64_t from, std::uint64_t to) {
      for (std::uint64_t a = from; a < to; ++a) z[a] -= li[a] * zi;
    });
  }
  result.w = w;
  // g = M(L)⁻ᵀ·|J|ᵀ and y = M(L)⁻ᵀ·D·g, the same way.
  double s = 0.0;
  double yy = 0.0;
  for (const std::uint64_t i : chain) {
    const double* const li = l + i * n;
    const double gi = g[i] / li[i];
    const double yi = (li[i] * gi + y[i]) / li[i];
    g[i] = gi;
    y[i] = yi;
    s += gi * gi;
    yy += yi * yi;
    for_each_ancestor_run(i, [&](std::uint64_t from, std::uint64_t to) {
      for (std::uint64_t a = from; a < to; ++a) {
        g[a] += std::fabs(li[a]) * gi;
        y[a] += std::fabs(li[a]) * yi;
      }
    });
  }
  // y′ = M(L)⁻¹·g from the first row (ancestors first), into z: its largest entry on the row.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const std::uint64_t i = *it;
    const double* const li = l + i * n;
    double sum = g[i];
    for_each_ancestor_run(i, [&](std::uint64_t from, std::uint64_t to) {
      for (std::uint64_t a = from; a < to; ++a) sum += std::fabs(li[a]) * z[a];
    });
    z[i] = sum / li[i];
  }
  double largest_y = 0.0;
  for (const std::uint64_t dof : row.indices) largest_y = std::max(largest_y, z[dof - begin]);

  const auto rows = static_cast<double>(n);
  const auto m = static_cast<double>(row.indices.size());
  const double gd = rounding_gamma(rows + 1.0, kDoubleUnit);
  const double rho = 1.0 + 4.0 * rows * gd;
  const double raise = 1.0 + 8.0 * (rows + 1.0) * gd;  // nonnegative figures' rounding
  const double gs = rounding_gamma(m, kSingleUnit);
  const double factor_on_s =
      (gd + kSingleUnit + (2.0 * gs + gs * gs) * (1.0 + kSingleUnit)) * (1.0 + gd) * rho * rho * raise;
  const double r = std::sqrt(w / (1.0 - gd)) + 4.0 * gd * rho * std::sqrt(raise * yy);
  const double absolute = kSingleUnderflow * (m + 1.0) * (sum_j + 1.0) * (sum_j + 1.0);
  const double partial = 2.0 * (1.0 + kSingleUnit) * (1.0 + gd) * rho * rho * raise * largest_y;
  if (!(partial < kSingleGuard * smallest_j)) return result;
  result.upper = (r * r + factor_on_s * s + absolute) * kBoundRounding;
  return result;
}

bool ImmovableFromFactor::certainly_immovable(const algebra_sparse::csv::CsVecView<float>& row, std::uint64_t begin,
                                              float floor) {
  if (!(floor > 0.0f)) return false;
  const double threshold = immovable_threshold(floor);
  return bound(row, begin, threshold).upper < threshold;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
