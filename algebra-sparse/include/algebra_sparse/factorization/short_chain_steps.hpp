#pragma once

#include <cstdint>

/// The element steps of a short chain's H = LᵀL and H⁻¹ (every row below k an ancestor of
/// k), on local copies of the lower triangles. T is a float, or a packet of floats holding
/// one block to a lane (GCC's vector extension), each lane then to the float's bits. Packets
/// go by reference: by value a wide one would change the baseline form's ABI.
namespace algebra_sparse::factorization {

/// One step of the factorisation from the last row up, on h[c][r] = entry (r, c): row k of L
/// is its pivot's root l_kk over the entries above it divided by l_kk, and every row a < k
/// takes H(a, b) −= L(k, a)·L(k, b) for b ≤ a.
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

/// X = L⁻¹ row by row: X(j, i) = −(Σ L(j, q)·X(q, i) over q = j − 1 down to i, from +0)/L(j, j),
/// X(j, j) = 1/L(j, j), with l[j][q] = L(j, q) for q < j and x[c][r] = X(r, c), whose diagonal
/// holds L's on entry.
template <std::uint64_t N, class T>
[[gnu::always_inline]] inline void invert_short_chain_rows(const T (&l)[N][N], T (&x)[N][N]) {
#pragma GCC unroll 8
  for (std::uint64_t j = 0; j < N; ++j) {
    const T l_jj = x[j][j];
#pragma GCC unroll 8
    for (std::uint64_t i = 0; i < j; ++i) {
      T s{};
#pragma GCC unroll 8
      for (std::uint64_t q = j - 1; q + 1 > i; --q) s = s + l[j][q] * x[i][q];
      x[i][j] = -s / l_jj;
    }
    x[j][j] = 1.0f / l_jj;
  }
}

/// sum ← H⁻¹(a, b) = X(b, b)·X(a, b) + Σ X(b, q)·X(a, q) over q = b − 1 down to 0, for a ≥ b.
template <std::uint64_t N, class T>
[[gnu::always_inline]] inline void short_chain_inverse_entry(const T (&x)[N][N], std::uint64_t a, std::uint64_t b,
                                                             T& sum) {
  sum = x[b][b] * x[b][a];
#pragma GCC unroll 8
  for (std::uint64_t t = 0; t < b; ++t) sum = sum + x[b - 1 - t][b] * x[b - 1 - t][a];
}

}  // namespace algebra_sparse::factorization
