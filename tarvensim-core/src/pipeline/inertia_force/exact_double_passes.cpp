#include "tarvensim_core/pipeline/inertia_force/exact_double_passes.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "algorithm/row_packet.hpp"
#include "pipeline/inertia_force/double_rows_packet.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

template <std::uint64_t W>
[[gnu::always_inline]] inline void divide_in_packets(const double* from, std::uint64_t n, double divisor, double* to) {
  std::uint64_t i = 0;
  for (; i + W <= n; i += W) {
    double_rows::Packet<W> x;
    double_rows::load<W>(x, from + i);
    double_rows::store<W>(to + i, x / divisor);
  }
  for (; i < n; ++i) to[i] = from[i] / divisor;
}

void divide_baseline(const double* from, std::uint64_t n, double divisor, double* to) {
  divide_in_packets<2>(from, n, divisor, to);
}
TARVEN_TARGET_AVX2 void divide_wide(const double* from, std::uint64_t n, double divisor, double* to) {
  divide_in_packets<4>(from, n, divisor, to);
}
TARVEN_TARGET_AVX512 void divide_widest(const double* from, std::uint64_t n, double divisor, double* to) {
  divide_in_packets<8>(from, n, divisor, to);
}

/// Entry by entry: to(i, j) = from(j, i) for the columns j and rows i from `first` on, the
/// other rows of those columns as well where j ≥ first.
void transpose_rest(const double* from, std::uint64_t n, std::uint64_t first, double* to) {
  for (std::uint64_t j = 0; j < n; ++j) {
    for (std::uint64_t i = j < first ? first : 0; i < n; ++i) to[j * n + i] = from[i * n + j];
  }
}

/// The n/8 × n/8 whole tiles, each from 8 loaded column segments P_q by three rounds of
/// two-packet shuffles (pairs of lanes, then pairs of pairs, then halves), then the rest
/// entry by entry.
TARVEN_TARGET_AVX512 void transpose_widest(const double* from, std::uint64_t n, double* to) {
  using Packet = double_rows::Packet<8>;
  using Lanes = algorithm::row_packet::Packet<std::int64_t, 8>;
  const std::uint64_t whole = n / 8 * 8;
  for (std::uint64_t j0 = 0; j0 < whole; j0 += 8) {
    for (std::uint64_t i0 = 0; i0 < whole; i0 += 8) {
      std::array<Packet, 8> p, a, b;
      for (std::uint64_t q = 0; q < 8; ++q) double_rows::load<8>(p[q], from + (j0 + q) * n + i0);
      for (std::uint64_t q = 0; q < 8; q += 2) {
        a[q] = __builtin_shuffle(p[q], p[q + 1], Lanes{0, 8, 2, 10, 4, 12, 6, 14});
        a[q + 1] = __builtin_shuffle(p[q], p[q + 1], Lanes{1, 9, 3, 11, 5, 13, 7, 15});
      }
      for (const std::uint64_t q : std::array<std::uint64_t, 4>{0, 1, 4, 5}) {
        b[q] = __builtin_shuffle(a[q], a[q + 2], Lanes{0, 1, 8, 9, 4, 5, 12, 13});
        b[q + 2] = __builtin_shuffle(a[q], a[q + 2], Lanes{2, 3, 10, 11, 6, 7, 14, 15});
      }
      for (std::uint64_t q = 0; q < 4; ++q) {
        double_rows::store<8>(to + (i0 + q) * n + j0,
                              __builtin_shuffle(b[q], b[q + 4], Lanes{0, 1, 2, 3, 8, 9, 10, 11}));
        double_rows::store<8>(to + (i0 + q + 4) * n + j0,
                              __builtin_shuffle(b[q], b[q + 4], Lanes{4, 5, 6, 7, 12, 13, 14, 15}));
      }
    }
  }
  transpose_rest(from, n, whole, to);
}

/// Each lane's largest magnitude, and x − x summed: 0 while every entry is finite, NaN from
/// the first infinity or NaN on.
template <std::uint64_t W>
[[gnu::always_inline]] inline std::optional<double> largest_in_packets(const double* x, std::uint64_t n) {
  double_rows::Packet<W> largest{}, finite{};
  std::uint64_t i = 0;
  for (; i + W <= n; i += W) {
    double_rows::Packet<W> v;
    double_rows::load<W>(v, x + i);
    const double_rows::Packet<W> size = v < 0.0 ? -v : v;
    largest = size > largest ? size : largest;
    finite += v - v;
  }
  double most = 0.0, check = 0.0;
  for (std::uint64_t q = 0; q < W; ++q) {
    most = std::fmax(most, largest[q]);
    check += finite[q];
  }
  for (; i < n; ++i) {
    most = std::fmax(most, std::abs(x[i]));
    check += x[i] - x[i];
  }
  if (check != 0.0) return std::nullopt;
  return most;
}

std::optional<double> largest_baseline(const double* x, std::uint64_t n) { return largest_in_packets<2>(x, n); }
TARVEN_TARGET_AVX2 std::optional<double> largest_wide(const double* x, std::uint64_t n) {
  return largest_in_packets<4>(x, n);
}
TARVEN_TARGET_AVX512 std::optional<double> largest_widest(const double* x, std::uint64_t n) {
  return largest_in_packets<8>(x, n);
}

}  // namespace

void divide_run(const double* from, std::uint64_t n, double divisor, double* to) {
  if (tarven_utils::has_widest_vectors()) {
    divide_widest(from, n, divisor, to);
  } else if (tarven_utils::has_wide_vectors()) {
    divide_wide(from, n, divisor, to);
  } else {
    divide_baseline(from, n, divisor, to);
  }
}

void transpose_square(const double* from, std::uint64_t n, double* to) {
  if (tarven_utils::has_widest_vectors()) {
    transpose_widest(from, n, to);
  } else {
    transpose_rest(from, n, 0, to);
  }
}

std::optional<double> largest_finite_magnitude(const double* x, std::uint64_t n) {
  if (tarven_utils::has_widest_vectors()) return largest_widest(x, n);
  if (tarven_utils::has_wide_vectors()) return largest_wide(x, n);
  return largest_baseline(x, n);
}

}  // namespace tarvensim_core::pipeline::inertia_force
