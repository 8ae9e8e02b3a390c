#include "algorithm/impulse_method/solver/primal_newton/cholesky_column.hpp"

#include <cstring>

#include "algorithm/impulse_method/solver/primal_newton/column_packet.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

using column_packet::load;
using column_packet::Packet;
using column_packet::store;

/// Rows [i, i + W) of column j, each row's sum carried in a lane across the k columns.
template <std::uint64_t W>
[[gnu::always_inline]] inline void update_rows(float* a, std::uint64_t n, std::uint64_t j, std::uint64_t i) {
  Packet<W> sum;
  load<W>(sum, a + j * n + i);
  for (std::uint64_t k = 0; k < j; ++k) {
    Packet<W> column;
    load<W>(column, a + k * n + i);
    sum -= column * a[k * n + j];
  }
  store<W>(a + j * n + i, sum);
}

/// Row i of column j alone.
[[gnu::always_inline]] inline void update_row(float* a, std::uint64_t n, std::uint64_t j, std::uint64_t i) {
  float sum = a[j * n + i];
  for (std::uint64_t k = 0; k < j; ++k) sum -= a[k * n + i] * a[k * n + j];
  a[j * n + i] = sum;
}

/// The last `tail` (< W ≤ n) rows of column j through the packet of rows [n − W, n): its
/// other lanes are dropped, so it runs before any packet above writes the rows it reads.
template <std::uint64_t W>
[[gnu::always_inline]] inline void update_tail_rows(float* a, std::uint64_t n, std::uint64_t j, std::uint64_t tail) {
  Packet<W> sum;
  load<W>(sum, a + j * n + (n - W));
  for (std::uint64_t k = 0; k < j; ++k) {
    Packet<W> column;
    load<W>(column, a + k * n + (n - W));
    sum -= column * a[k * n + j];
  }
  float lanes[W];
  std::memcpy(lanes, &sum, sizeof(sum));
  std::memcpy(a + j * n + (n - tail), lanes + (W - tail), tail * sizeof(float));
}

template <std::uint64_t W>
[[gnu::always_inline]] inline void update_column(float* a, std::uint64_t n, std::uint64_t j) {
  const std::uint64_t tail = (n - j) % W;
  const std::uint64_t packed_end = n - tail;
  if (tail != 0 && n >= W) update_tail_rows<W>(a, n, j, tail);
  for (std::uint64_t i = j; i < packed_end; i += W) update_rows<W>(a, n, j, i);
  if (n < W)
    for (std::uint64_t i = packed_end; i < n; ++i) update_row(a, n, j, i);
}

void update_column_baseline(float* a, std::uint64_t n, std::uint64_t j) { update_column<4>(a, n, j); }

TARVEN_TARGET_AVX2 void update_column_wide(float* a, std::uint64_t n, std::uint64_t j) {
  update_column<8>(a, n, j);
}

}  // namespace

void subtract_earlier_columns(float* a, std::uint64_t n, std::uint64_t j) {
  (tarven_utils::has_wide_vectors() ? update_column_wide : update_column_baseline)(a, n, j);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
