#include "tarvensim_core/pipeline/inertia_force/tridiagonal_eigenvalues.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tarvensim_core::pipeline::inertia_force {

namespace {

constexpr double kRoundoff = std::numeric_limits<double>::epsilon();

/// Sweeps allowed a row of T over the whole matrix (LAPACK's 30).
constexpr Eigen::Index kSweepsPerRow = 30;

/// A block whose largest entry lies outside [∛s/ε², ∛(1/s)/3] (s the smallest normal double)
/// is scaled into it first, so that e², p and the sweeps' γ′·r (cubes of entries, |γ| up to 3
/// of them) neither underflow nor overflow (dsterf's bounds with cube roots for square roots).
const double kScaledAtLeast = std::cbrt(std::numeric_limits<double>::min()) / (kRoundoff * kRoundoff);
const double kScaledAtMost = std::cbrt(1.0 / std::numeric_limits<double>::min()) / 3.0;

/// The eigenvalues of the 2 by 2 symmetric [[a, b], [b, c]] (as LAPACK's dlae2): the larger
/// in magnitude (a + c ± √((a − c)² + 4b²))/2 with the sign of a + c, the other det/first,
/// which keeps it accurate where the sum nearly cancels.
std::pair<double, double> two_by_two_eigenvalues(double a, double b, double c) {
  const double sum = a + c, root = std::hypot(a - c, b + b);
  if (sum == 0.0) return {0.5 * root, -0.5 * root};
  const double larger = std::abs(a) > std::abs(c) ? a : c, smaller = std::abs(a) > std::abs(c) ? c : a;
  const double first = sum < 0.0 ? 0.5 * (sum - root) : 0.5 * (sum + root);
  return {first, (larger / first) * smaller - (b / first) * b};
}

/// The QL iteration on one unreduced block, d and e² in place, eigenvalues left in d. Each
/// sweep takes Wilkinson's shift σ from the top 2 by 2 and chases the bulge from the first
/// negligible e_m (e_m² ≤ ε²·|d_m·d_{m+1}|) up to the top; with p = γ²/c it needs no root:
///   r = p + e_i²,  c = p/r,  s = e_i²/r,  γ′ = c·(d_i − σ) − s·γ,  d_{i+1} = γ + (d_i − γ′),
///   e_{i+1}² = s·r (the previous step's s and r).
/// A step waits on the one before, so γ′ and p′ are taken in forms that wait on one division,
/// not on two in turn (dsterf's c = p/r, then γ′²/c), and that divide twice a step, not four
/// times (the divider's throughput bounds the step too):
///   t = 1/r,  c = p·t,  s = e_i²·t,  g = p·(d_i − σ) − e_i²·γ = γ′·r,  γ′ = g·t,
///   p′ = γ′²/c = γ′·(g/p),
/// g/p beside 1/r (a third less time on a block of 57).
/// `squared_off` has one entry past the block: the first step writes its e_m² there, as 0.
/// Returns false where the sweeps exceed `sweeps_left`.
bool root_free_ql(double* d, double* squared_off, Eigen::Index size, Eigen::Index& sweeps_left) {
  const double roundoff_squared = kRoundoff * kRoundoff;
  for (Eigen::Index l = 0; l < size;) {
    Eigen::Index m = l;
    while (m + 1 < size && std::abs(squared_off[m]) > roundoff_squared * std::abs(d[m] * d[m + 1])) ++m;
    if (m + 1 < size) squared_off[m] = 0.0;
    if (m == l) {
      ++l;
      continue;
    }
    if (m == l + 1) {
      const auto [first, second] = two_by_two_eigenvalues(d[l], std::sqrt(squared_off[l]), d[l + 1]);
      d[l] = first;
      d[l + 1] = second;
      squared_off[l] = 0.0;
      l += 2;
      continue;
    }
    if (sweeps_left-- == 0) return false;
    const double off = std::sqrt(squared_off[l]);
    const double ratio = (d[l + 1] - d[l]) / (2.0 * off);
    const double shift = d[l] - off / (ratio + std::copysign(std::hypot(ratio, 1.0), ratio));
    double c = 1.0, s = 0.0, gamma = d[m] - shift, p = gamma * gamma;
    for (Eigen::Index i = m - 1; i >= l; --i) {
      const double e2 = squared_off[i], r = p + e2;
      squared_off[i + 1] = s * r;
      const double old_c = c, old_gamma = gamma, alpha = d[i];
      const double inverse_r = 1.0 / r;
      c = p * inverse_r;
      s = e2 * inverse_r;
      const double gamma_times_r = p * (alpha - shift) - e2 * old_gamma;
      gamma = gamma_times_r * inverse_r;
      d[i + 1] = old_gamma + (alpha - gamma);
      p = c != 0.0 ? gamma * (gamma_times_r / p) : old_c * e2;
    }
    squared_off[l] = s * p;
    d[l] = shift + gamma;
  }
  return true;
}

/// The eigenvalues of one unreduced block into d (its diagonal), e its off-diagonal, scaled
/// into range and iterated from the end with the smaller |d|: QL from the top, or QR, which
/// is QL on the block reversed (J·T·J has T's eigenvalues). Small eigenvalues of a graded
/// matrix then come out first, to high relative accuracy.
bool block_eigenvalues(double* d, const double* e, double* squared_off, Eigen::Index size,
                       Eigen::Index& sweeps_left) {
  double largest = 0.0;
  for (Eigen::Index i = 0; i < size; ++i) largest = std::max(largest, std::abs(d[i]));
  for (Eigen::Index i = 0; i + 1 < size; ++i) largest = std::max(largest, std::abs(e[i]));
  if (largest == 0.0) return true;
  const double scaled_largest = std::clamp(largest, kScaledAtLeast, kScaledAtMost);
  const double scale = scaled_largest / largest;
  for (Eigen::Index i = 0; i < size; ++i) d[i] *= scale;
  for (Eigen::Index i = 0; i + 1 < size; ++i) squared_off[i] = (e[i] * scale) * (e[i] * scale);
  if (std::abs(d[size - 1]) < std::abs(d[0])) {
    std::reverse(d, d + size);
    std::reverse(squared_off, squared_off + size - 1);
  }
  if (!root_free_ql(d, squared_off, size, sweeps_left)) return false;
  if (scaled_largest != largest) {
    for (Eigen::Index i = 0; i < size; ++i) d[i] *= largest / scaled_largest;
  }
  return true;
}

}  // namespace

Eigen::Index unreduced_block_end(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                                 const Eigen::Ref<const Eigen::VectorXd>& off_diagonal, Eigen::Index start) {
  const auto negligible = [&](Eigen::Index i) {
    return std::abs(off_diagonal[i]) <= std::sqrt(std::abs(diagonal[i])) * std::sqrt(std::abs(diagonal[i + 1])) * kRoundoff;
  };
  Eigen::Index end = start;
  while (end + 1 < diagonal.size() && !negligible(end)) ++end;
  return end;
}

bool tridiagonal_eigenvalues(const Eigen::Ref<const Eigen::VectorXd>& diagonal,
                             const Eigen::Ref<const Eigen::VectorXd>& off_diagonal,
                             Eigen::Ref<Eigen::VectorXd> eigenvalues) {
  const Eigen::Index n = diagonal.size();
  if (!diagonal.allFinite() || !off_diagonal.allFinite()) return false;
  eigenvalues = diagonal;
  Eigen::VectorXd squared_off(n);
  Eigen::Index sweeps_left = kSweepsPerRow * n;
  for (Eigen::Index start = 0; start < n;) {
    const Eigen::Index end = unreduced_block_end(diagonal, off_diagonal, start);
    const Eigen::Index size = end - start + 1;
    if (size > 1 && !block_eigenvalues(eigenvalues.data() + start, off_diagonal.data() + start,
                                       squared_off.data() + start, size, sweeps_left)) {
      return false;
    }
    start = end + 1;
  }
  std::sort(eigenvalues.data(), eigenvalues.data() + n);
  return true;
}

}  // namespace tarvensim_core::pipeline::inertia_force
