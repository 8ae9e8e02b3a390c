#include "tarvensim_core/pipeline/inertia_force/implicit_products_system.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "algorithm/row_packet.hpp"
#include "pipeline/inertia_force/double_rows_packet.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

/// Rows [r, r + P·W) of columns c and c + 1 of the system before its diagonal: the rows'
/// sums Σ_j Z_rj·u_j for both columns (u's columns c and c + 1) from one load of Z's rows,
/// then h·(D̃_rc − sum).
template <std::uint64_t W, std::uint64_t P>
[[gnu::always_inline]] inline void packets_of_two_columns(const double* reduced, const double* z, const double* u,
                                                          std::uint64_t n, std::uint64_t k, double h, std::uint64_t r,
                                                          double* a) {
  std::array<double_rows::Packet<W>, P> s0{}, s1{};
  for (std::uint64_t j = 0; j < k; ++j) {
    const double u0 = u[j], u1 = u[k + j];
    for (std::uint64_t q = 0; q < P; ++q) {
      double_rows::Packet<W> zj;
      double_rows::load<W>(zj, z + j * n + r + q * W);
      s0[q] += zj * u0;
      s1[q] += zj * u1;
    }
  }
  for (std::uint64_t q = 0; q < P; ++q) {
    double_rows::Packet<W> d0, d1;
    double_rows::load<W>(d0, reduced + r + q * W);
    double_rows::load<W>(d1, reduced + n + r + q * W);
    double_rows::store<W>(a + r + q * W, (d0 - s0[q]) * h);
    double_rows::store<W>(a + n + r + q * W, (d1 - s1[q]) * h);
  }
}

/// Rows [r, n) of columns c and c + 1 past their packets, one row at a time with both
/// columns' sums side by side.
[[gnu::always_inline]] inline void rows_of_two_columns(const double* reduced, const double* z, const double* u,
                                                       std::uint64_t n, std::uint64_t k, double h, std::uint64_t r,
                                                       double* a) {
  for (; r < n; ++r) {
    double s0 = 0.0, s1 = 0.0;
    for (std::uint64_t j = 0; j < k; ++j) {
      s0 += z[j * n + r] * u[j];
      s1 += z[j * n + r] * u[k + j];
    }
    a[r] = (reduced[r] - s0) * h;
    a[n + r] = (reduced[n + r] - s1) * h;
  }
}

/// Rows [r, n) of column c of the system before its diagonal: h·(D̃_rc − Σ_j Z_rj·u_j),
/// u_j = λ_j·Z_cj, the sum in j's order, a packet of rows, then row by row.
template <std::uint64_t W>
[[gnu::always_inline]] inline void rest_of_column(const double* reduced, const double* z, const double* u,
                                                  std::uint64_t n, std::uint64_t k, double h, std::uint64_t r,
                                                  double* a) {
  for (; r + W <= n; r += W) {
    double_rows::Packet<W> s{};
    for (std::uint64_t j = 0; j < k; ++j) {
      double_rows::Packet<W> zj;
      double_rows::load<W>(zj, z + j * n + r);
      s += zj * u[j];
    }
    double_rows::Packet<W> d;
    double_rows::load<W>(d, reduced + r);
    double_rows::store<W>(a + r, (d - s) * h);
  }
  for (; r < n; ++r) {
    double s = 0.0;
    for (std::uint64_t j = 0; j < k; ++j) s += z[j * n + r] * u[j];
    a[r] = (reduced[r] - s) * h;
  }
}

/// The system's columns, two at a time, their rows four packets at a time, then the one to
/// three packets left together and the rows past them (the last of an odd count of columns
/// alone), and 1 added on the diagonal.
template <std::uint64_t W>
[[gnu::always_inline]] inline void form_system(const double* reduced, const double* z, const double* u,
                                               std::uint64_t n, std::uint64_t k, double h, double* a) {
  const std::uint64_t grouped = n / (4 * W) * (4 * W);
  const std::uint64_t packed = n / W * W;
  std::uint64_t c = 0;
  for (; c + 2 <= n; c += 2) {
    const double* const d = reduced + c * n;
    const double* const weights = u + c * k;
    double* const column = a + c * n;
    for (std::uint64_t r = 0; r < grouped; r += 4 * W) packets_of_two_columns<W, 4>(d, z, weights, n, k, h, r, column);
    switch ((packed - grouped) / W) {
      case 3:
        packets_of_two_columns<W, 3>(d, z, weights, n, k, h, grouped, column);
        break;
      case 2:
        packets_of_two_columns<W, 2>(d, z, weights, n, k, h, grouped, column);
        break;
      case 1:
        packets_of_two_columns<W, 1>(d, z, weights, n, k, h, grouped, column);
        break;
      default:
        break;
    }
    rows_of_two_columns(d, z, weights, n, k, h, packed, column);
  }
  if (c < n) rest_of_column<W>(reduced + c * n, z, u + c * k, n, k, h, 0, a + c * n);
  for (c = 0; c < n; ++c) a[c * n + c] += 1.0;
}

/// Rows [begin, n) of column y less l·x, y_r − l_r·x, in packets of W rows and then one by one.
template <std::uint64_t W>
[[gnu::always_inline]] inline void subtract_multiple(const double* l, double x, std::uint64_t begin, std::uint64_t n,
                                                     double* y) {
  std::uint64_t r = begin;
  for (; r + W <= n; r += W) {
    double_rows::Packet<W> lr, yr;
    double_rows::load<W>(lr, l + r);
    double_rows::load<W>(yr, y + r);
    yr -= lr * x;
    double_rows::store<W>(y + r, yr);
  }
  for (; r < n; ++r) y[r] -= l[r] * x;
}

/// The row of the largest |a_rj| from j down, the first of equals and j unless a row below
/// exceeds it (a NaN never does): lane q keeps the first largest of rows j + 1 + q (mod W), and
/// the lanes' winners, then the rows past the packets, are taken in the order of their rows.
template <std::uint64_t W>
[[gnu::always_inline]] inline std::uint64_t pivot_row_of(const double* column, std::uint64_t j, std::uint64_t n) {
  using Rows = algorithm::row_packet::Packet<std::int64_t, W>;
  std::uint64_t pivot_row = j;
  double largest = std::abs(column[j]);
  std::uint64_t r = j + 1;
  if (r + W <= n) {
    double_rows::Packet<W> best = double_rows::Packet<W>{} - 1.0;
    Rows at{}, rows{};
    for (std::uint64_t q = 0; q < W; ++q) rows[q] = static_cast<std::int64_t>(r + q);
    for (; r + W <= n; r += W) {
      double_rows::Packet<W> entry;
      double_rows::load<W>(entry, column + r);
      const double_rows::Packet<W> size = entry < 0.0 ? -entry : entry;
      const Rows larger = size > best;
      best = larger ? size : best;
      at = larger ? rows : at;
      rows += static_cast<std::int64_t>(W);
    }
    for (std::uint64_t q = 0; q < W; ++q) {
      const auto row = static_cast<std::uint64_t>(at[q]);
      if (best[q] > largest || (best[q] == largest && row < pivot_row)) {
        largest = best[q];
        pivot_row = row;
      }
    }
  }
  for (; r < n; ++r) {
    if (std::abs(column[r]) > largest) {
      largest = std::abs(column[r]);
      pivot_row = r;
    }
  }
  return pivot_row;
}

/// Column j's pivot (`pivot_row_of`) swapped into row j across all columns and b, and the
/// rows below divided by it: L's column j.
template <std::uint64_t W>
[[gnu::always_inline]] inline void pivot_column(double* a, std::uint64_t n, std::uint64_t j, double* b) {
  double* const column = a + j * n;
  const std::uint64_t pivot_row = pivot_row_of<W>(column, j, n);
  if (pivot_row != j) {
    for (std::uint64_t c = 0; c < n; ++c) std::swap(a[c * n + j], a[c * n + pivot_row]);
    std::swap(b[j], b[pivot_row]);
  }
  const double pivot = column[j];
  for (std::uint64_t r = j + 1; r < n; ++r) column[r] /= pivot;
}

/// Rows [begin, n) of the four columns y, y + n, y + 2n, y + 3n less l0 and then l1 times
/// their entries x0 and x1: two elimination steps with one load and store of y, each entry's
/// subtractions in the order of the steps, as two calls of `subtract_multiple` a column.
template <std::uint64_t W>
[[gnu::always_inline]] inline void subtract_two_multiples_of_four(const double* l0, const double* l1, const double* x0,
                                                                  const double* x1, std::uint64_t begin,
                                                                  std::uint64_t n, double* y) {
  std::uint64_t r = begin;
  for (; r + W <= n; r += W) {
    double_rows::Packet<W> lr0, lr1;
    double_rows::load<W>(lr0, l0 + r);
    double_rows::load<W>(lr1, l1 + r);
    for (std::uint64_t q = 0; q < 4; ++q) {
      double_rows::Packet<W> yr;
      double_rows::load<W>(yr, y + q * n + r);
      yr -= lr0 * x0[q];
      yr -= lr1 * x1[q];
      double_rows::store<W>(y + q * n + r, yr);
    }
  }
  for (; r < n; ++r) {
    for (std::uint64_t q = 0; q < 4; ++q) {
      y[q * n + r] -= l0[r] * x0[q];
      y[q * n + r] -= l1[r] * x1[q];
    }
  }
}

/// Columns [j + 2, n) after columns j and j + 1 are L's: U's rows j and j + 1 in them (row
/// j + 1 first less l_{j+1,j}·u_jc) and the rows below less both steps, four columns at a time.
template <std::uint64_t W>
[[gnu::always_inline]] inline void eliminate_two_steps(double* a, std::uint64_t n, std::uint64_t j) {
  const double* const l0 = a + j * n;
  const double* const l1 = a + (j + 1) * n;
  std::uint64_t c = j + 2;
  for (; c + 4 <= n; c += 4) {
    double x0[4], x1[4];
    for (std::uint64_t q = 0; q < 4; ++q) {
      double* const column = a + (c + q) * n;
      x0[q] = column[j];
      column[j + 1] -= l0[j + 1] * x0[q];
      x1[q] = column[j + 1];
    }
    subtract_two_multiples_of_four<W>(l0, l1, x0, x1, j + 2, n, a + c * n);
  }
  for (; c < n; ++c) {
    double* const column = a + c * n;
    column[j + 1] -= l0[j + 1] * column[j];
    subtract_multiple<W>(l0, column[j], j + 2, n, column);
    subtract_multiple<W>(l1, column[j + 1], j + 2, n, column);
  }
}

/// The system's LU with partial pivoting in place over `a` (n by n, column-major), the row
/// swaps applied to b, then x = U⁻¹·L⁻¹·P·b into b. Two columns are made L's before the
/// columns right of them take both steps at once: a row swap moves whole rows, which the
/// steps treat row by row, so every entry's arithmetic is the one-step-at-a-time order's.
template <std::uint64_t W>
[[gnu::always_inline]] inline void factor_and_solve(double* a, std::uint64_t n, double* b) {
  std::uint64_t j = 0;
  for (; j + 2 <= n; j += 2) {
    pivot_column<W>(a, n, j, b);
    subtract_multiple<W>(a + j * n, a[(j + 1) * n + j], j + 1, n, a + (j + 1) * n);
    pivot_column<W>(a, n, j + 1, b);
    eliminate_two_steps<W>(a, n, j);
  }
  if (j < n) pivot_column<W>(a, n, j, b);
  for (j = 0; j < n; ++j) subtract_multiple<W>(a + j * n, b[j], j + 1, n, b);
  for (j = n; j-- > 0;) {
    b[j] /= a[j * n + j];
    subtract_multiple<W>(a + j * n, b[j], 0, j, b);
  }
}

/// The system (`form_system`) into `a`, then its solution into b.
template <std::uint64_t W>
[[gnu::always_inline]] inline void form_and_solve(const double* reduced, const double* z, const double* u,
                                                  std::uint64_t n, std::uint64_t k, double h, double* a,
                                                  double* b) {
  form_system<W>(reduced, z, u, n, k, h, a);
  factor_and_solve<W>(a, n, b);
}

void form_and_solve_baseline(const double* reduced, const double* z, const double* u, std::uint64_t n,
                             std::uint64_t k, double h, double* a, double* b) {
  form_and_solve<2>(reduced, z, u, n, k, h, a, b);
}
TARVEN_TARGET_AVX2 void form_and_solve_wide(const double* reduced, const double* z, const double* u, std::uint64_t n,
                                            std::uint64_t k, double h, double* a, double* b) {
  form_and_solve<4>(reduced, z, u, n, k, h, a, b);
}
TARVEN_TARGET_AVX512 void form_and_solve_widest(const double* reduced, const double* z, const double* u,
                                                std::uint64_t n, std::uint64_t k, double h, double* a, double* b) {
  form_and_solve<8>(reduced, z, u, n, k, h, a, b);
}

}  // namespace

void solve_implicit_products_system(const Eigen::MatrixXd& reduced, const Eigen::Ref<const Eigen::MatrixXd>& z,
                                    const Eigen::Ref<const Eigen::VectorXd>& lambda, double h, Eigen::VectorXd& b,
                                    std::vector<double>& workspace) {
  eigen_assert(z.outerStride() == z.rows());
  const auto n = static_cast<std::uint64_t>(reduced.rows());
  const auto k = static_cast<std::uint64_t>(z.cols());
  workspace.resize(k * n + n * n);
  // u's column c: λ_j·Z_cj for the k columns j, the weights of the system's column c.
  double* const u = workspace.data();
  for (std::uint64_t c = 0; c < n; ++c) {
    for (std::uint64_t j = 0; j < k; ++j) {
      const auto col = static_cast<Eigen::Index>(j);
      u[c * k + j] = lambda[col] * z(static_cast<Eigen::Index>(c), col);
    }
  }
  double* const a = u + k * n;
  if (tarven_utils::has_widest_vectors()) {
    form_and_solve_widest(reduced.data(), z.data(), u, n, k, h, a, b.data());
  } else if (tarven_utils::has_wide_vectors()) {
    form_and_solve_wide(reduced.data(), z.data(), u, n, k, h, a, b.data());
  } else {
    form_and_solve_baseline(reduced.data(), z.data(), u, n, k, h, a, b.data());
  }
}

}  // namespace tarvensim_core::pipeline::inertia_force
