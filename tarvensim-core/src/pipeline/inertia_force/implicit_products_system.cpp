#include "tarvensim_core/pipeline/inertia_force/implicit_products_system.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "pipeline/inertia_force/double_rows_packet.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

/// Rows [r, r + 4W) of columns c and c + 1 of the system before its diagonal: the rows'
/// sums Σ_j Z_rj·u_j for both columns (u's columns c and c + 1) from one load of Z's rows,
/// then h·(D̃_rc − sum).
template <std::uint64_t W>
[[gnu::always_inline]] inline void four_packets_of_two_columns(const double* reduced, const double* z,
                                                               const double* u, std::uint64_t n, std::uint64_t k,
                                                               double h, std::uint64_t r, double* a) {
  std::array<double_rows::Packet<W>, 4> s0{}, s1{};
  for (std::uint64_t j = 0; j < k; ++j) {
    const double u0 = u[j], u1 = u[k + j];
    for (std::uint64_t q = 0; q < 4; ++q) {
      double_rows::Packet<W> zj;
      double_rows::load<W>(zj, z + j * n + r + q * W);
      s0[q] += zj * u0;
      s1[q] += zj * u1;
    }
  }
  for (std::uint64_t q = 0; q < 4; ++q) {
    double_rows::Packet<W> d0, d1;
    double_rows::load<W>(d0, reduced + r + q * W);
    double_rows::load<W>(d1, reduced + n + r + q * W);
    double_rows::store<W>(a + r + q * W, (d0 - s0[q]) * h);
    double_rows::store<W>(a + n + r + q * W, (d1 - s1[q]) * h);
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

/// The system's columns, two at a time where four packets of rows go together (the last of an
/// odd count alone), and 1 added on the diagonal.
template <std::uint64_t W>
[[gnu::always_inline]] inline void form_system(const double* reduced, const double* z, const double* u,
                                               std::uint64_t n, std::uint64_t k, double h, double* a) {
  const std::uint64_t grouped = n / (4 * W) * (4 * W);
  std::uint64_t c = 0;
  for (; c + 2 <= n; c += 2) {
    for (std::uint64_t r = 0; r < grouped; r += 4 * W) {
      four_packets_of_two_columns<W>(reduced + c * n, z, u + c * k, n, k, h, r, a + c * n);
    }
    rest_of_column<W>(reduced + c * n, z, u + c * k, n, k, h, grouped, a + c * n);
    rest_of_column<W>(reduced + (c + 1) * n, z, u + (c + 1) * k, n, k, h, grouped, a + (c + 1) * n);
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

/// Rows [begin, n) of the four columns y, y + n, y + 2n, y + 3n less l times their entries x:
/// each row's entry of l loaded once for the four, each column's rows as in
/// `subtract_multiple`.
template <std::uint64_t W>
[[gnu::always_inline]] inline void subtract_multiples_of_four(const double* l, const double* x, std::uint64_t begin,
                                                              std::uint64_t n, double* y) {
  std::uint64_t r = begin;
  for (; r + W <= n; r += W) {
    double_rows::Packet<W> lr;
    double_rows::load<W>(lr, l + r);
    for (std::uint64_t q = 0; q < 4; ++q) {
      double_rows::Packet<W> yr;
      double_rows::load<W>(yr, y + q * n + r);
      yr -= lr * x[q];
      double_rows::store<W>(y + q * n + r, yr);
    }
  }
  for (; r < n; ++r) {
    for (std::uint64_t q = 0; q < 4; ++q) y[q * n + r] -= l[r] * x[q];
  }
}

/// The system's LU in place over `a` (n by n, column-major) with the row swaps applied to b,
/// then x = U⁻¹·L⁻¹·P·b into b.
template <std::uint64_t W>
[[gnu::always_inline]] inline void factor_and_solve(double* a, std::uint64_t n, double* b) {
  for (std::uint64_t j = 0; j < n; ++j) {
    double* const column = a + j * n;
    std::uint64_t pivot_row = j;
    double largest = std::abs(column[j]);
    for (std::uint64_t r = j + 1; r < n; ++r) {
      if (std::abs(column[r]) > largest) {
        largest = std::abs(column[r]);
        pivot_row = r;
      }
    }
    if (pivot_row != j) {
      for (std::uint64_t c = 0; c < n; ++c) std::swap(a[c * n + j], a[c * n + pivot_row]);
      std::swap(b[j], b[pivot_row]);
    }
    const double pivot = column[j];
    for (std::uint64_t r = j + 1; r < n; ++r) column[r] /= pivot;
    std::uint64_t c = j + 1;
    for (; c + 4 <= n; c += 4) {
      const double pivot_rows[4] = {a[c * n + j], a[(c + 1) * n + j], a[(c + 2) * n + j], a[(c + 3) * n + j]};
      subtract_multiples_of_four<W>(column, pivot_rows, j + 1, n, a + c * n);
    }
    for (; c < n; ++c) subtract_multiple<W>(column, a[c * n + j], j + 1, n, a + c * n);
  }
  for (std::uint64_t j = 0; j < n; ++j) subtract_multiple<W>(a + j * n, b[j], j + 1, n, b);
  for (std::uint64_t j = n; j-- > 0;) {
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

Eigen::VectorXd solve_implicit_products_system(const Eigen::MatrixXd& reduced, const Eigen::MatrixXd& z,
                                               const Eigen::VectorXd& lambda, double h, Eigen::VectorXd b) {
  const auto n = static_cast<std::uint64_t>(reduced.rows());
  const auto k = static_cast<std::uint64_t>(z.cols());
  // u's column c: λ_j·Z_cj for the k columns j, the weights of the system's column c.
  Eigen::MatrixXd u(z.cols(), z.rows());
  for (Eigen::Index c = 0; c < z.rows(); ++c) {
    for (Eigen::Index j = 0; j < z.cols(); ++j) u(j, c) = lambda[j] * z(c, j);
  }
  Eigen::MatrixXd a(reduced.rows(), reduced.rows());
  if (tarven_utils::has_widest_vectors()) {
    form_and_solve_widest(reduced.data(), z.data(), u.data(), n, k, h, a.data(), b.data());
  } else if (tarven_utils::has_wide_vectors()) {
    form_and_solve_wide(reduced.data(), z.data(), u.data(), n, k, h, a.data(), b.data());
  } else {
    form_and_solve_baseline(reduced.data(), z.data(), u.data(), n, k, h, a.data(), b.data());
  }
  return b;
}

}  // namespace tarvensim_core::pipeline::inertia_force
