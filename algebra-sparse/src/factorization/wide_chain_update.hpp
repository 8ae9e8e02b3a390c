#pragma once

// The factorisation's update of an ancestor chain on 256-bit vectors (AVX2), for processors
// that have them (tarven_utils::has_wide_vectors); the baseline form in packets of four is
// `update_chain` of ltl.cpp, to the same bits.

#include <array>
#include <cstdint>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "wide_lanes.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::factorization::detail {

/// y[a] ← y[a] − x_r[a]·w_r for r = 0 … R − 1 in turn, for a ∈ [begin, end): packets of eight
/// from `begin`, then one of the lanes left (the others neither loaded nor stored).
template <int R>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_subtract_scaled(float* y,
                                                                           const std::array<const float*, R>& x,
                                                                           const std::array<float, R>& w,
                                                                           std::uint64_t begin, std::uint64_t end) {
  __m256 weight[R];
  for (int r = 0; r < R; ++r) weight[r] = _mm256_set1_ps(w[r]);
  std::uint64_t a = begin;
  for (; a + 8 <= end; a += 8) {
    __m256 v = _mm256_loadu_ps(y + a);
    for (int r = 0; r < R; ++r) v = _mm256_sub_ps(v, _mm256_mul_ps(_mm256_loadu_ps(x[r] + a), weight[r]));
    _mm256_storeu_ps(y + a, v);
  }
  if (a == end) return;
  const __m256i lanes = leading_lanes(end - a);
  __m256 v = _mm256_maskload_ps(y + a, lanes);
  for (int r = 0; r < R; ++r) v = _mm256_sub_ps(v, _mm256_mul_ps(_mm256_maskload_ps(x[r] + a, lanes), weight[r]));
  _mm256_maskstore_ps(y + a, lanes, v);
}

/// `update_chain` on 256-bit vectors: H(a, b) −= L(k_r, a)·L(k_r, b) for r = 0 … R − 1 in
/// turn, for the nodes a of the chain that starts at `top` and every b on a's chain (b = a
/// included), rows[r] holding row k_r of L by index; each run of consecutive indices
/// [bottom, top] of the chain takes, in column b, one scaled subtraction over its rows
/// [max(b, bottom), top].
template <int R, class Column>
TARVEN_TARGET_AVX2 inline void wide_update_chain(const std::uint64_t* parents, const Column& column,
                                                 std::uint64_t top, const std::array<const float*, R>& rows) {
  std::array<float, R> w;
  while (top != elimination_tree::NO_PARENT) {
    // The run's own columns b, from its top down, take rows [b, top]; the columns above it
    // all take the whole run, [bottom, top].
    std::uint64_t bottom = top;
    for (;;) {
      for (int r = 0; r < R; ++r) w[r] = rows[r][bottom];
      wide_subtract_scaled<R>(column(bottom), rows, w, bottom, top + 1);
      const std::uint64_t p = parents[bottom];
      if (p == elimination_tree::NO_PARENT || p + 1 != bottom) break;
      bottom = p;
    }
    for (std::uint64_t b = parents[bottom]; b != elimination_tree::NO_PARENT; b = parents[b]) {
      for (int r = 0; r < R; ++r) w[r] = rows[r][b];
      wide_subtract_scaled<R>(column(b), rows, w, bottom, top + 1);
    }
    top = parents[bottom];
  }
}

}  // namespace algebra_sparse::factorization::detail
