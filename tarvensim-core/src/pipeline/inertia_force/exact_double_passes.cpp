#include "pipeline/inertia_force/exact_double_passes.hpp"

#include <cmath>
#include <cstdint>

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

std::optional<double> largest_finite_magnitude(const double* x, std::uint64_t n) {
  if (tarven_utils::has_widest_vectors()) return largest_widest(x, n);
  if (tarven_utils::has_wide_vectors()) return largest_wide(x, n);
  return largest_baseline(x, n);
}

}  // namespace tarvensim_core::pipeline::inertia_force
