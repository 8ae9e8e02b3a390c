#include "algorithm/impulse_method/solver/primal_newton/cholesky_column.hpp"

#include <cstring>

#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

template <std::uint64_t W>
struct ColumnPacketOf;
template <>
struct ColumnPacketOf<4> {
  using type = float __attribute__((vector_size(16)));
};
template <>
struct ColumnPacketOf<8> {
  using type = float __attribute__((vector_size(32)));
};

/// Rows [i, i + W) of column j, each row's sum carried in a lane across the k columns.
template <std::uint64_t W>
[[gnu::always_inline]] inline void update_rows(float* a, std::uint64_t n, std::uint64_t j, std::uint64_t i) {
  using Packet = typename ColumnPacketOf<W>::type;
  Packet sum;
  std::memcpy(&sum, a + j * n + i, sizeof(Packet));
  for (std::uint64_t k = 0; k < j; ++k) {
    Packet column;
    std::memcpy(&column, a + k * n + i, sizeof(Packet));
    sum -= column * a[k * n + j];
  }
  std::memcpy(a + j * n + i, &sum, sizeof(Packet));
}

/// Row i of column j alone.
[[gnu::always_inline]] inline void update_row(float* a, std::uint64_t n, std::uint64_t j, std::uint64_t i) {
  float sum = a[j * n + i];
  for (std::uint64_t k = 0; k < j; ++k) sum -= a[k * n + i] * a[k * n + j];
  a[j * n + i] = sum;
}

template <std::uint64_t W>
[[gnu::always_inline]] inline void update_column(float* a, std::uint64_t n, std::uint64_t j) {
  std::uint64_t i = j;
  for (; i + W <= n; i += W) update_rows<W>(a, n, j, i);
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
