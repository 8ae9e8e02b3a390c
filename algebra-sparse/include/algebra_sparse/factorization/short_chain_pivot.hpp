#pragma once

#include <cstdint>

namespace algebra_sparse::factorization {

/// One step of a short chain's LᵀL from the last row up, on the lower triangle kept as
/// h[c][r] = entry (r, c): row k of L is its pivot's root l_kk over the entries above it
/// divided by l_kk, and every row a < k takes H(a, b) −= L(k, a)·L(k, b) for b ≤ a. T is a
/// float, or a packet of floats holding one block to a lane, each lane to the float's bits.
template <std::uint64_t N, class T>
[[gnu::always_inline]] inline void take_short_chain_pivot(T (&h)[N][N], std::uint64_t k, const T& l_kk) {
  h[k][k] = l_kk;
#pragma GCC unroll 8
  for (std::uint64_t i = 0; i < k; ++i) h[i][k] = h[i][k] / l_kk;
#pragma GCC unroll 8
  for (std::uint64_t b = 0; b < k; ++b)
#pragma GCC unroll 8
    for (std::uint64_t a = b; a < k; ++a) h[b][a] = h[b][a] - h[a][k] * h[b][k];
}

}  // namespace algebra_sparse::factorization
