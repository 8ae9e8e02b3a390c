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

/// The sweeps' pivots are kept at least this far from zero, so that 1/q² and e²/q stay finite
/// on a block scaled to a largest entry in [1, 2) (and a zero pivot, a shift equal to an
/// eigenvalue of a trailing block, has a successor).
constexpr double kPivotFloor = 0x1p-400;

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
/// negligible e_m (e_m² ≤ ε²·|d_m·d_{m+1}|) up to the top without a root (Pal, Walker and
/// Kahan's step, as dsterf):
///   r = p + e_i²,  c = p/r,  s = e_i²/r,  γ′ = c·(d_i − σ) − s·γ,  d_{i+1} = γ + (d_i − γ′),
///   e_{i+1}² = s·r (the previous step's s and r),  p′ = γ′²/c.
/// A step waits on the one before, so it is taken through q = γ/c, the pivots of T − σ's
/// factor from the bottom, whose chain holds one division and one subtraction:
///   q′ = (d_i − σ) − e_i²/q,  γ′ = c·q′,  p′ = c·q′²,
/// and c = 1/(1 + e_i²/p) from w = 1/p, carried by products alone: w′ = (1 + e_i²·w)/q′².
/// The rest waits on q′ and divides off that chain. A pivot nearer zero than `kPivotFloor` is
/// taken as −kPivotFloor (as a Sturm count's), whose large successor brings w back in range.
/// `squared_off` has one entry past the block: the first step writes its e_m² there, as 0.
/// Returns false where the sweeps exceed `sweeps_left`.
bool root_free_ql(double* d, double* squared_off, Eigen::Index size, Eigen::Index& sweeps_left) {
  const double roundoff_squared = kRoundoff * kRoundoff;
  const auto floored = [](double pivot) { return std::abs(pivot) < kPivotFloor ? -kPivotFloor : pivot; };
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
    double q = floored(d[m] - shift), s = 0.0;
    double gamma = q, p = q * q, w = 1.0 / p;
    for (Eigen::Index i = m - 1; i >= l; --i) {
      const double e2 = squared_off[i], alpha = d[i];
      const double ratio_to_p = e2 * w, t = 1.0 + ratio_to_p;
      squared_off[i + 1] = s * (p + e2);
      const double c = 1.0 / t;
      s = ratio_to_p * c;
      q = floored((alpha - shift) - e2 / q);
      const double old_gamma = gamma;
      gamma = c * q;
      d[i + 1] = old_gamma + (alpha - gamma);
      w = t * (1.0 / (q * q));
      p = gamma * q;
    }
    squared_off[l] = s * p;
    d[l] = shift + gamma;
  }
  return true;
}

/// The eigenvalues of one unreduced block into d (its diagonal), e its off-diagonal, scaled
/// to a largest entry in [1, 2) and iterated from the end with the smaller |d|: QL from the
/// top, or QR, which is QL on the block reversed (J·T·J has T's eigenvalues). Small
/// eigenvalues of a graded matrix then come out first, to high relative accuracy. False where
/// the sweeps do not converge or an eigenvalue is not finite.
bool block_eigenvalues(double* d, const double* e, double* squared_off, Eigen::Index size,
                       Eigen::Index& sweeps_left) {
  double largest = 0.0;
  for (Eigen::Index i = 0; i < size; ++i) largest = std::max(largest, std::abs(d[i]));
  for (Eigen::Index i = 0; i + 1 < size; ++i) largest = std::max(largest, std::abs(e[i]));
  if (largest == 0.0) return true;
  // By 2^−k in two factors, each within range where the largest entry is subnormal (k down
  // to −1074): the scaling rounds nothing.
  const int exponent = std::ilogb(largest);
  const double down = std::ldexp(1.0, -exponent / 2), down_rest = std::ldexp(1.0, -exponent - (-exponent / 2));
  const double up = 1.0 / down, up_rest = 1.0 / down_rest;
  for (Eigen::Index i = 0; i < size; ++i) d[i] = (d[i] * down) * down_rest;
  for (Eigen::Index i = 0; i + 1 < size; ++i) {
    const double scaled = (e[i] * down) * down_rest;
    squared_off[i] = scaled * scaled;
  }
  if (std::abs(d[size - 1]) < std::abs(d[0])) {
    std::reverse(d, d + size);
    std::reverse(squared_off, squared_off + size - 1);
  }
  if (!root_free_ql(d, squared_off, size, sweeps_left)) return false;
  for (Eigen::Index i = 0; i < size; ++i) d[i] = (d[i] * up) * up_rest;
  return std::all_of(d, d + size, [](double value) { return std::isfinite(value); });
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
                             Eigen::Ref<Eigen::VectorXd> eigenvalues, std::vector<double>& squared_off) {
  const Eigen::Index n = diagonal.size();
  if (!diagonal.allFinite() || !off_diagonal.allFinite()) return false;
  eigenvalues = diagonal;
  squared_off.resize(static_cast<std::size_t>(n));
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
