#include "algorithm/impulse_method/solver/primal_newton/cholesky_column.hpp"

#include "algorithm/impulse_method/solver/primal_newton/column_packet.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

using column_packet::load;
using column_packet::Packet;
using column_packet::store;

/// Rows [i, i + P·W) of column j, each row's sum carried in a lane across the k columns; the
/// P packets share each broadcast L(j, k) and their P chains of subtractions run side by side.
template <std::uint64_t W, std::uint64_t P>
[[gnu::always_inline]] inline void update_rows(float* a, std::uint64_t n, std::uint64_t j, std::uint64_t i) {
  Packet<W> sums[P];
  for (std::uint64_t p = 0; p < P; ++p) load<W>(sums[p], a + j * n + i + p * W);
  for (std::uint64_t k = 0; k < j; ++k) {
    const float ljk = a[k * n + j];
    for (std::uint64_t p = 0; p < P; ++p) {
      Packet<W> column;
      load<W>(column, a + k * n + i + p * W);
      sums[p] -= column * ljk;
    }
  }
  for (std::uint64_t p = 0; p < P; ++p) store<W>(a + j * n + i + p * W, sums[p]);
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
  // Lane by lane: a sum whose address is taken (copied out whole) stays in memory through the
  // loop, each subtraction waiting on a store and a load.
  for (std::uint64_t lane = W - tail; lane < W; ++lane) a[j * n + (n - W) + lane] = sum[lane];
}

template <std::uint64_t W>
[[gnu::always_inline]] inline void update_column(float* a, std::uint64_t n, std::uint64_t j) {
  const std::uint64_t tail = (n - j) % W;
  const std::uint64_t packed_end = n - tail;
  if (tail != 0 && n >= W) update_tail_rows<W>(a, n, j, tail);
  std::uint64_t i = j;
  for (; i + 4 * W <= packed_end; i += 4 * W) update_rows<W, 4>(a, n, j, i);
  for (; i < packed_end; i += W) update_rows<W, 1>(a, n, j, i);
  if (n < W)
    for (; i < n; ++i) update_row(a, n, j, i);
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
