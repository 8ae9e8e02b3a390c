#include "tarvensim_core/pipeline/inertia_force/tridiagonal_reduction.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "pipeline/inertia_force/double_rows_packet.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

/// p = A·u for the trailing block A (m by m, columns `stride` apart): each p_r summed over the
/// columns in order, in packets of W rows, four packets to a pass over the columns. The rows
/// past m are the columns' padding; their sums land in p's padding.
template <std::uint64_t W>
[[gnu::always_inline]] inline void block_times(const double* a, std::uint64_t stride, std::uint64_t m,
                                               const double* u, double* p) {
  const std::uint64_t packets = (m + W - 1) / W;
  std::uint64_t k = 0;
  for (; k + 4 <= packets; k += 4) {
    double_rows::Packet<W> s0{}, s1{}, s2{}, s3{};
    for (std::uint64_t j = 0; j < m; ++j) {
      const double* column = a + j * stride + k * W;
      double_rows::Packet<W> c0, c1, c2, c3;
      double_rows::load<W>(c0, column);
      double_rows::load<W>(c1, column + W);
      double_rows::load<W>(c2, column + 2 * W);
      double_rows::load<W>(c3, column + 3 * W);
      s0 += c0 * u[j];
      s1 += c1 * u[j];
      s2 += c2 * u[j];
      s3 += c3 * u[j];
    }
    double_rows::store<W>(p + k * W, s0);
    double_rows::store<W>(p + (k + 1) * W, s1);
    double_rows::store<W>(p + (k + 2) * W, s2);
    double_rows::store<W>(p + (k + 3) * W, s3);
  }
  for (; k < packets; ++k) {
    double_rows::Packet<W> s{};
    for (std::uint64_t j = 0; j < m; ++j) {
      double_rows::Packet<W> c;
      double_rows::load<W>(c, a + j * stride + k * W);
      s += c * u[j];
    }
    double_rows::store<W>(p + k * W, s);
  }
}

/// A ← A − v·wᵀ − w·vᵀ over the trailing block, entry by entry A_rc − (v_r·w_c + w_r·v_c):
/// the same products and sum for A_cr, so both triangles keep equal bits. Four packets of
/// rows go down the columns together, their v_r and w_r held, each column's w_c and v_c
/// loaded once for them.
template <std::uint64_t W>
[[gnu::always_inline]] inline void rank_two_update(double* a, std::uint64_t stride, std::uint64_t m, const double* v,
                                                   const double* w) {
  const std::uint64_t packets = (m + W - 1) / W;
  std::uint64_t k = 0;
  for (; k + 4 <= packets; k += 4) {
    std::array<double_rows::Packet<W>, 4> vr, wr;
    for (std::uint64_t q = 0; q < 4; ++q) {
      double_rows::load<W>(vr[q], v + (k + q) * W);
      double_rows::load<W>(wr[q], w + (k + q) * W);
    }
    for (std::uint64_t c = 0; c < m; ++c) {
      const double wc = w[c], vc = v[c];
      for (std::uint64_t q = 0; q < 4; ++q) {
        double* column = a + c * stride + (k + q) * W;
        double_rows::Packet<W> x;
        double_rows::load<W>(x, column);
        x -= vr[q] * wc + wr[q] * vc;
        double_rows::store<W>(column, x);
      }
    }
  }
  for (; k < packets; ++k) {
    double_rows::Packet<W> vr, wr;
    double_rows::load<W>(vr, v + k * W);
    double_rows::load<W>(wr, w + k * W);
    for (std::uint64_t c = 0; c < m; ++c) {
      double* column = a + c * stride + k * W;
      double_rows::Packet<W> x;
      double_rows::load<W>(x, column);
      x -= vr * w[c] + wr * v[c];
      double_rows::store<W>(column, x);
    }
  }
}

/// The reduction in place over `a` (n columns of n + kTridiagonalPadding rows, the padding
/// zero), with `scratch` 4·(n + kTridiagonalPadding) doubles for v, τ·v, p and w.
template <std::uint64_t W>
[[gnu::always_inline]] inline void reduce_columns(double* a, std::uint64_t n, double* coefficients,
                                                  double* diagonal, double* off_diagonal, double* scratch) {
  const std::uint64_t stride = n + kTridiagonalPadding;
  double* const v = scratch;
  double* const u = v + stride;
  double* const p = u + stride;
  double* const w = p + stride;
  for (std::uint64_t i = 0; i + 1 < n; ++i) {
    const std::uint64_t m = n - i - 1;
    double* const x = a + i * stride + i + 1;
    double* const block = a + (i + 1) * stride + i + 1;
    const double x0 = x[0];
    double tail = 0.0;
    for (std::uint64_t j = 1; j < m; ++j) tail += x[j] * x[j];
    double tau = 0.0, beta = x0;
    if (tail > std::numeric_limits<double>::min()) {
      beta = std::sqrt(x0 * x0 + tail);
      if (x0 >= 0.0) beta = -beta;
      const double pivot = x0 - beta;
      for (std::uint64_t j = 1; j < m; ++j) x[j] /= pivot;
      tau = (beta - x0) / beta;
      v[0] = 1.0;
      for (std::uint64_t j = 1; j < m; ++j) v[j] = x[j];
      for (std::uint64_t j = m; j < m + W; ++j) v[j] = 0.0;
      for (std::uint64_t j = 0; j < m; ++j) u[j] = tau * v[j];
      block_times<W>(block, stride, m, u, p);
      double pv = 0.0;
      for (std::uint64_t j = 0; j < m; ++j) pv += p[j] * v[j];
      const double alpha = (tau * -0.5) * pv;
      for (std::uint64_t j = 0; j < m; ++j) w[j] = p[j] + alpha * v[j];
      for (std::uint64_t j = m; j < m + W; ++j) w[j] = 0.0;
      rank_two_update<W>(block, stride, m, v, w);
    } else {
      for (std::uint64_t j = 1; j < m; ++j) x[j] = 0.0;
    }
    x[0] = beta;
    coefficients[i] = tau;
    diagonal[i] = a[i * stride + i];
    off_diagonal[i] = beta;
  }
  if (n > 0) diagonal[n - 1] = a[(n - 1) * stride + n - 1];
}

void reduce_baseline(double* a, std::uint64_t n, double* coefficients, double* diagonal, double* off_diagonal,
                     double* scratch) {
  reduce_columns<2>(a, n, coefficients, diagonal, off_diagonal, scratch);
}
TARVEN_TARGET_AVX2 void reduce_wide(double* a, std::uint64_t n, double* coefficients, double* diagonal,
                                    double* off_diagonal, double* scratch) {
  reduce_columns<4>(a, n, coefficients, diagonal, off_diagonal, scratch);
}
TARVEN_TARGET_AVX512 void reduce_widest(double* a, std::uint64_t n, double* coefficients, double* diagonal,
                                        double* off_diagonal, double* scratch) {
  reduce_columns<8>(a, n, coefficients, diagonal, off_diagonal, scratch);
}

/// Columns [c, c + P·W) of Q·Y in place (columns past Y's k taken as zero), Y's n rows held in
/// `rows` as P packets of W columns each: each loaded entry of v_i serves all of them, and the
/// packets' sums are separate chains that run side by side.
template <std::uint64_t W, std::uint64_t P>
[[gnu::always_inline]] inline void apply_reflectors(const double* packed, std::uint64_t stride,
                                                    const double* coefficients, double* y, std::uint64_t n,
                                                    std::uint64_t k, std::uint64_t c, double* rows) {
  constexpr std::uint64_t kRow = P * W;
  for (std::uint64_t r = 0; r < n; ++r) {
    for (std::uint64_t column = 0; column < kRow; ++column) {
      rows[r * kRow + column] = c + column < k ? y[(c + column) * n + r] : 0.0;
    }
  }
  for (std::uint64_t i = n - 1; i-- > 0;) {
    const double* v = packed + i * stride + i + 2;
    const std::uint64_t length = n - 2 - i;
    double* const first = rows + (i + 1) * kRow;
    std::array<double_rows::Packet<W>, P> sum;
    for (std::uint64_t h = 0; h < P; ++h) double_rows::load<W>(sum[h], first + h * W);
    for (std::uint64_t r = 0; r < length; ++r) {
      for (std::uint64_t h = 0; h < P; ++h) {
        double_rows::Packet<W> x;
        double_rows::load<W>(x, first + (1 + r) * kRow + h * W);
        sum[h] += v[r] * x;
      }
    }
    for (std::uint64_t h = 0; h < P; ++h) {
      sum[h] *= coefficients[i];
      double_rows::Packet<W> x;
      double_rows::load<W>(x, first + h * W);
      double_rows::store<W>(first + h * W, x - sum[h]);
    }
    for (std::uint64_t r = 0; r < length; ++r) {
      for (std::uint64_t h = 0; h < P; ++h) {
        double_rows::Packet<W> x;
        double_rows::load<W>(x, first + (1 + r) * kRow + h * W);
        double_rows::store<W>(first + (1 + r) * kRow + h * W, x - v[r] * sum[h]);
      }
    }
  }
  for (std::uint64_t r = 0; r < n; ++r) {
    for (std::uint64_t column = 0; column < kRow && c + column < k; ++column) {
      y[(c + column) * n + r] = rows[r * kRow + column];
    }
  }
}

/// Q·Y four packets of columns at a time, two or one where fewer are left: each packet's sum
/// is a chain of additions, and four of them hide more of an addition's latency than two.
template <std::uint64_t W>
[[gnu::always_inline]] inline void apply_q(const double* packed, std::uint64_t stride, const double* coefficients,
                                           double* y, std::uint64_t n, std::uint64_t k) {
  std::vector<double> rows(4 * W * n);
  for (std::uint64_t c = 0; c < k;) {
    if (k - c > 2 * W) {
      apply_reflectors<W, 4>(packed, stride, coefficients, y, n, k, c, rows.data());
      c += 4 * W;
    } else if (k - c > W) {
      apply_reflectors<W, 2>(packed, stride, coefficients, y, n, k, c, rows.data());
      c += 2 * W;
    } else {
      apply_reflectors<W, 1>(packed, stride, coefficients, y, n, k, c, rows.data());
      c += W;
    }
  }
}

void apply_q_baseline(const double* packed, std::uint64_t stride, const double* coefficients, double* y,
                      std::uint64_t n, std::uint64_t k) {
  apply_q<2>(packed, stride, coefficients, y, n, k);
}
TARVEN_TARGET_AVX2 void apply_q_wide(const double* packed, std::uint64_t stride, const double* coefficients, double* y,
                                     std::uint64_t n, std::uint64_t k) {
  apply_q<4>(packed, stride, coefficients, y, n, k);
}
TARVEN_TARGET_AVX512 void apply_q_widest(const double* packed, std::uint64_t stride, const double* coefficients,
                                         double* y, std::uint64_t n, std::uint64_t k) {
  apply_q<8>(packed, stride, coefficients, y, n, k);
}

}  // namespace

TridiagonalReduction reduce_to_tridiagonal(const Eigen::MatrixXd& symmetric) {
  const Eigen::Index n = symmetric.rows();
  const Eigen::Index off = std::max<Eigen::Index>(n - 1, 0);
  TridiagonalReduction r{Eigen::MatrixXd(n + kTridiagonalPadding, n), Eigen::VectorXd(off), Eigen::VectorXd(n),
                         Eigen::VectorXd(off)};
  r.packed.topRows(n) = symmetric;
  r.packed.bottomRows(kTridiagonalPadding).setZero();
  std::vector<double> scratch(4 * static_cast<std::size_t>(n + kTridiagonalPadding), 0.0);
  const auto size = static_cast<std::uint64_t>(n);
  if (tarven_utils::has_widest_vectors()) {
    reduce_widest(r.packed.data(), size, r.coefficients.data(), r.diagonal.data(), r.off_diagonal.data(),
                  scratch.data());
  } else if (tarven_utils::has_wide_vectors()) {
    reduce_wide(r.packed.data(), size, r.coefficients.data(), r.diagonal.data(), r.off_diagonal.data(),
                scratch.data());
  } else {
    reduce_baseline(r.packed.data(), size, r.coefficients.data(), r.diagonal.data(), r.off_diagonal.data(),
                    scratch.data());
  }
  return r;
}

Eigen::MatrixXd apply_reduction_q(const TridiagonalReduction& reduction, Eigen::MatrixXd y) {
  const auto n = static_cast<std::uint64_t>(y.rows());
  const auto k = static_cast<std::uint64_t>(y.cols());
  if (n < 2 || k == 0) return y;
  const auto stride = static_cast<std::uint64_t>(reduction.packed.outerStride());
  const double* packed = reduction.packed.data();
  const double* tau = reduction.coefficients.data();
  if (tarven_utils::has_widest_vectors()) {
    apply_q_widest(packed, stride, tau, y.data(), n, k);
  } else if (tarven_utils::has_wide_vectors()) {
    apply_q_wide(packed, stride, tau, y.data(), n, k);
  } else {
    apply_q_baseline(packed, stride, tau, y.data(), n, k);
  }
  return y;
}

}  // namespace tarvensim_core::pipeline::inertia_force
