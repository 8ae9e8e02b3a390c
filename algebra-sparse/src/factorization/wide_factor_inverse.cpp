#include "wide_factor_inverse.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "columns_by_bytes.hpp"
#include "tile_transpose.hpp"
#include "wide_lanes.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::factorization::detail {

namespace {

using elimination_tree::NO_PARENT;

/// The column before the one at c, `stride` bytes apart.
inline const float* previous_column(const float* c, std::uint64_t stride) {
  return reinterpret_cast<const float*>(reinterpret_cast<const char*>(c) - stride);
}

/// Whether the walk from l (> last) goes on to l − 1, l's parent, above `last`: along such a run
/// the next node is known before parents[l] is loaded, so the walk's terms do not wait on it.
[[gnu::always_inline]] inline bool continues_run(const std::uint64_t* parents, std::uint64_t l, std::uint64_t last) {
  return l - 1 != last && parents[l] == l - 1;
}

/// s ← s + the product p with its lanes past T replaced by −0: lanes g ≤ T take p, the others
/// keep their sums (x + (−0) = x, zeros' signs included), so that the chain of sums waits on
/// its additions alone and the blend goes on the product.
template <int T>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 add_leading(__m256 s, __m256 p) {
  return _mm256_add_ps(s, _mm256_blend_ps(_mm256_set1_ps(-0.0f), p, (2 << T) - 1));
}

/// s's lanes g ≤ T ← s + L(j, l)·X(l, a + g), the term of l = a + T (c = column(l), which
/// then steps to column(l − 1)).
template <int T, bool Full>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void take_term(__m256& s, const float*& c, std::uint64_t j,
                                                                std::uint64_t a, __m256i loaded,
                                                                std::uint64_t stride) {
  s = add_leading<T>(s, _mm256_mul_ps(_mm256_broadcast_ss(c + j), load_lanes<Full>(c + a, loaded)));
  c = previous_column(c, stride);
}

/// `take_term` for T = count − 1 down to 0 (1 ≤ count ≤ 8), entered at T = count − 1.
template <bool Full>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void take_last_terms(__m256& s, const float*& c, std::uint64_t j,
                                                                      std::uint64_t a, __m256i loaded,
                                                                      std::uint64_t stride, std::uint64_t count) {
  switch (count) {
    case 8: take_term<7, Full>(s, c, j, a, loaded, stride); [[fallthrough]];
    case 7: take_term<6, Full>(s, c, j, a, loaded, stride); [[fallthrough]];
    case 6: take_term<5, Full>(s, c, j, a, loaded, stride); [[fallthrough]];
    case 5: take_term<4, Full>(s, c, j, a, loaded, stride); [[fallthrough]];
    case 4: take_term<3, Full>(s, c, j, a, loaded, stride); [[fallthrough]];
    case 3: take_term<2, Full>(s, c, j, a, loaded, stride); [[fallthrough]];
    case 2: take_term<1, Full>(s, c, j, a, loaded, stride); [[fallthrough]];
    default: take_term<0, Full>(s, c, j, a, loaded, stride);
  }
}

/// The term of l = second + T for a pair of packets: s, at a = second − 8, takes it in every
/// lane, t, at `second` (its `loaded` lanes), in its lanes g ≤ T; c = column(l) then steps to
/// column(l − 1).
template <int T>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void take_pair_term(__m256& s, __m256& t, const float*& c,
                                                                     std::uint64_t j, std::uint64_t second,
                                                                     __m256i loaded, std::uint64_t stride) {
  const __m256 w = _mm256_broadcast_ss(c + j);
  s = _mm256_add_ps(s, _mm256_mul_ps(w, _mm256_loadu_ps(c + second - 8)));
  t = add_leading<T>(t, _mm256_mul_ps(w, _mm256_maskload_ps(c + second, loaded)));
  c = previous_column(c, stride);
}

/// x's `loaded` lanes stored at p + a, the other entries left as they are: below `limit`,
/// where those entries hold `off_chain`, as one whole store of x with them blended in (a
/// later row's load takes its value from a whole store, and waits for a masked one to
/// reach the cache), else by a masked store.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void store_lanes(float* p, std::uint64_t a, std::uint64_t limit,
                                                                  __m256i loaded, __m256 x, __m256 off_chain) {
  if (a + 8 <= limit)
    _mm256_storeu_ps(p + a, _mm256_blendv_ps(off_chain, x, _mm256_castsi256_ps(loaded)));
  else
    _mm256_maskstore_ps(p + a, loaded, x);
}

/// X(j, i) for the `count` nodes i = a, a + 1, … of one run of j's chain (each the parent of
/// the next), one lane each: Full for eight, else fewer, the lanes past them not loaded and
/// their entries left as they are (those up to `limit` are off j's chain, `off_chain` in
/// column j). While the walk up j's chain is above the packet every lane takes the term
/// L(j, l)·X(l, i); from the packet's last node down to a, lane i only while l ≥ i. Row l of
/// X lies along column l above its diagonal (X(l, l) on it), L(j, l) at (j, l) below it.
template <bool Full>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void row_packet(const std::uint64_t* parents, const ColumnsByBytes& column,
                                                                 std::uint64_t j, std::uint64_t a,
                                                                 std::uint64_t count, float pivot,
                                                                 std::uint64_t limit, __m256 off_chain) {
  const __m256i loaded = leading_lanes(count);
  const std::uint64_t last = a + count - 1;
  __m256 s = _mm256_setzero_ps();
  for (std::uint64_t l = parents[j]; l > last; l = parents[l]) {
    for (;; --l) {
      const float* const c = column(l);
      s = _mm256_add_ps(s, _mm256_mul_ps(_mm256_broadcast_ss(c + j), load_lanes<Full>(c + a, loaded)));
      if (!continues_run(parents, l, last)) break;
    }
  }
  // The walk has come to the packet's last node: l = a + t takes lanes g ≤ t, for t from
  // count − 1 down to 0, entered at t = count − 1 (so each blend's lanes are an immediate).
  const float* c = column(last);
  take_last_terms<Full>(s, c, j, a, loaded, column.stride, count);
  const __m256 x = _mm256_div_ps(_mm256_xor_ps(s, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(pivot));
  if constexpr (Full)
    _mm256_storeu_ps(column(j) + a, x);
  else
    store_lanes(column(j), a, limit, loaded, x, off_chain);
}

/// `row_packet` for the eight nodes a … a + 7 and the `count` ≤ 8 after them, the last of the
/// run, in one walk: while it is above the second packet both take every term; from the
/// second packet's last node down to a + 8 the second takes its lanes as `row_packet` does
/// and the first every term; then the first takes its own.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void row_packet_pair(const std::uint64_t* parents,
                                                                      const ColumnsByBytes& column, std::uint64_t j,
                                                                      std::uint64_t a, std::uint64_t count,
                                                                      float pivot, std::uint64_t limit,
                                                                      __m256 off_chain) {
  const std::uint64_t second = a + 8;
  const __m256i loaded = leading_lanes(count);
  const std::uint64_t last = second + count - 1;
  __m256 s = _mm256_setzero_ps(), t = _mm256_setzero_ps();
  for (std::uint64_t l = parents[j]; l > last; l = parents[l]) {
    for (;; --l) {
      const float* const c = column(l);
      const __m256 w = _mm256_broadcast_ss(c + j);
      s = _mm256_add_ps(s, _mm256_mul_ps(w, _mm256_loadu_ps(c + a)));
      t = _mm256_add_ps(t, _mm256_mul_ps(w, _mm256_maskload_ps(c + second, loaded)));
      if (!continues_run(parents, l, last)) break;
    }
  }
  // From the second packet's last node down, entered at its term (each blend's lanes an
  // immediate, as `row_packet`'s).
  const float* c = column(last);
  const std::uint64_t stride = column.stride;
  switch (count) {
    case 8: take_pair_term<7>(s, t, c, j, second, loaded, stride); [[fallthrough]];
    case 7: take_pair_term<6>(s, t, c, j, second, loaded, stride); [[fallthrough]];
    case 6: take_pair_term<5>(s, t, c, j, second, loaded, stride); [[fallthrough]];
    case 5: take_pair_term<4>(s, t, c, j, second, loaded, stride); [[fallthrough]];
    case 4: take_pair_term<3>(s, t, c, j, second, loaded, stride); [[fallthrough]];
    case 3: take_pair_term<2>(s, t, c, j, second, loaded, stride); [[fallthrough]];
    case 2: take_pair_term<1>(s, t, c, j, second, loaded, stride); [[fallthrough]];
    default: take_pair_term<0>(s, t, c, j, second, loaded, stride);
  }
  take_last_terms<true>(s, c, j, a, loaded, stride, 8);
  const __m256 sign = _mm256_set1_ps(-0.0f), divisor = _mm256_set1_ps(pivot);
  _mm256_storeu_ps(column(j) + a, _mm256_div_ps(_mm256_xor_ps(s, sign), divisor));
  store_lanes(column(j), second, limit, loaded, _mm256_div_ps(_mm256_xor_ps(t, sign), divisor), off_chain);
}

/// y[0 .. n) ← v: packets of eight, the last one ending at n (overlapping the one before),
/// or one packet of n lanes when n < 8.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void fill(float* y, std::uint64_t n, __m256 v) {
  if (n < 8) {
    _mm256_maskstore_ps(y, leading_lanes(n), v);
    return;
  }
  for (std::uint64_t a = 0; a + 8 < n; a += 8) _mm256_storeu_ps(y + a, v);
  _mm256_storeu_ps(y + n - 8, v);
}

/// The strict lower triangle ← the transpose of the strict upper one, m(a, c) = m(c, a) for
/// a > c, and the strict upper one ← zeros, in tiles of 4: tile rows b = 0, 4, … while b + 4
/// ≤ n. The diagonal tile from four packet loads down its columns, transposed, each column
/// stored back with its lanes above the diagonal zeros; then the tile to the right of it at
/// columns n − 4 … n − 1 when n is not a multiple of 4 (it overlaps the one before it, so it
/// goes first and leaves the upper entries in place), then the tiles at columns a = b + 4,
/// b + 8, …, each from four packet loads along rows b … b + 3 transposed into the lower
/// triangle, then zeros; the columns past the last of those lose rows b … b + 3 last (moved
/// one by one first where no tile at n − 4 fits right of the diagonal tile). The rows past
/// the last tile row (fewer than four) go one by one.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void move_upper_to_lower(const ColumnsByBytes& column, std::uint64_t n) {
  constexpr std::uint64_t P = 4;
  const __m128 zero = _mm_setzero_ps();
  // Lanes r ≥ c of column c of a diagonal tile lie on or below the diagonal.
  const __m128 kept_1 = _mm_castsi128_ps(_mm_setr_epi32(0, -1, -1, -1));
  const __m128 kept_2 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, -1));
  const __m128 kept_3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
  std::uint64_t b = 0;
  for (; b + P <= n; b += P) {
    {
      __m128 t0 = _mm_loadu_ps(column(b) + b), t1 = _mm_loadu_ps(column(b + 1) + b);
      __m128 t2 = _mm_loadu_ps(column(b + 2) + b), t3 = _mm_loadu_ps(column(b + 3) + b);
      _MM_TRANSPOSE4_PS(t0, t1, t2, t3);
      _mm_storeu_ps(column(b) + b, t0);
      _mm_storeu_ps(column(b + 1) + b, _mm_and_ps(kept_1, t1));
      _mm_storeu_ps(column(b + 2) + b, _mm_and_ps(kept_2, t2));
      _mm_storeu_ps(column(b + 3) + b, _mm_and_ps(kept_3, t3));
    }
    // Each tile at columns a … a + 3 of rows b … b + 3 moves to the entries (a … a + 3, b … b + 3).
    const bool overlap = n % P != 0 && n - P >= b + P;
    if (overlap) transpose_tile(column, n - P, b);
    std::uint64_t a = b + P;
    for (; a + P <= n; a += P) {
      transpose_tile(column, a, b);
      for (std::uint64_t c = a; c < a + P; ++c) _mm_storeu_ps(column(c) + b, zero);
    }
    for (; a < n; ++a) {
      if (!overlap)
        for (std::uint64_t r = b; r < b + P; ++r) column(r)[a] = column(a)[r];
      _mm_storeu_ps(column(a) + b, zero);
    }
  }
  // The last rows: (a, c) for b ≤ c < a < n.
  for (std::uint64_t c = b; c < n; ++c) {
    for (std::uint64_t a = c + 1; a < n; ++a) {
      column(c)[a] = column(a)[c];
      column(a)[c] = 0.0f;
    }
  }
}

/// Row j of X along column j, its chain's runs starting where `run_start` notes.
template <class RunStart>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void form_row(const std::uint64_t* tree, const ColumnsByBytes& column,
                                                               RunStart run_start, std::uint64_t j) {
  float* const cj = column(j);
  const float pivot = cj[j];
  const __m256 off_chain = _mm256_set1_ps(-0.0f / pivot);
  if (j > 0) fill(cj, j, off_chain);
  // The runs go from the top of the chain down: the entries between a run's top and the
  // bottom of the run before it (j for the first) are off the chain.
  std::uint64_t limit = j;
  for (std::uint64_t top = tree[j]; top != NO_PARENT;) {
    const std::uint64_t bottom = run_start(top);
    std::uint64_t a = bottom;
    for (; a + 16 < top + 1; a += 8) row_packet<true>(tree, column, j, a, 8, pivot, limit, off_chain);
    if (a + 8 < top + 1)
      row_packet_pair(tree, column, j, a, top + 1 - a - 8, pivot, limit, off_chain);
    else
      row_packet<false>(tree, column, j, a, top + 1 - a, pivot, limit, off_chain);
    limit = bottom;
    top = tree[bottom];
  }
  cj[j] = 1.0f / pivot;
}

/// The most rows a tree may have for its rows to go by depth (a bit a row).
constexpr std::uint64_t kDepthOrderedRows = 64;

}  // namespace

// Row j of X is formed along column j above its diagonal, in packets of the nodes i of its
// chain, so that each term's row of X (row l, along column l) is one packet load and its
// weight L(j, l) one broadcast from below the diagonal, which only the final move writes.
// Column j is first filled with row j's off-chain value −0/L(j, j), then each run of
// consecutive nodes of its chain (each the parent of the next) is formed in packets of
// eight from the run's first node and one of fewer lanes for the rest, the last two
// (`row_packet_pair`, the run's last nine to sixteen nodes) in one walk; X(j, j) = 1/L(j, j)
// follows on the diagonal. Each node's run starts at the first node of the run it
// continues, noted in `scratch` before the rows. The rows of a small tree (of at most
// kDepthOrderedRows) go by their depth in it (a root's 0), each depth's rows by index:
// every row comes after its ancestors, which are the only rows it reads, and the rows of
// one depth read none of one another's, so that one row's walk runs beside the next one's
// rather than after it (the branches of a tree, its limbs, side by side).
TARVEN_TARGET_AVX2 void wide_invert_factor(DMatrixViewMut<float>& factor, std::span<const std::uint64_t> parents,
                                           float* scratch) {
  const auto n = static_cast<std::uint64_t>(factor.rows());
  const ColumnsByBytes column = column_pointers_by_bytes(factor);
  const std::uint64_t* const tree = parents.data();
  const auto run_start = [scratch](std::uint64_t k) { return std::uint64_t{std::bit_cast<std::uint32_t>(scratch[k])}; };
  // A node continues a run only when its parent is the node before it, whose run start (and
  // depth) is still at hand: no node waits on its parent's coming back from memory.
  std::uint32_t start = 0;
  if (n <= kDepthOrderedRows) {
    std::uint8_t depth[kDepthOrderedRows];
    std::uint64_t at_depth[kDepthOrderedRows];  // bit k of at_depth[d]: row k at depth d
    std::uint64_t d = 0, deepest = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
      const std::uint64_t p = tree[k];
      // No row before k is as deep as k (a row is no deeper than its index).
      at_depth[k] = 0;
      if (p == NO_PARENT) {
        start = static_cast<std::uint32_t>(k);
        d = 0;
      } else if (p + 1 != k) {
        start = static_cast<std::uint32_t>(k);
        d = depth[p] + std::uint64_t{1};
      } else {
        ++d;
      }
      scratch[k] = std::bit_cast<float>(start);
      depth[k] = static_cast<std::uint8_t>(d);
      deepest = std::max(deepest, d);
      at_depth[d] |= std::uint64_t{1} << k;
    }
    // (No level when n = 0.)
    for (std::uint64_t level = 0; level < std::min(n, deepest + 1); ++level)
      for (std::uint64_t left = at_depth[level]; left != 0; left &= left - 1)
        form_row(tree, column, run_start, static_cast<std::uint64_t>(std::countr_zero(left)));
  } else {
    for (std::uint64_t k = 0; k < n; ++k) {
      const std::uint64_t p = tree[k];
      if (p == NO_PARENT || p + 1 != k) start = static_cast<std::uint32_t>(k);
      scratch[k] = std::bit_cast<float>(start);
    }
    for (std::uint64_t j = 0; j < n; ++j) form_row(tree, column, run_start, j);
  }
  move_upper_to_lower(column, n);
}

}  // namespace algebra_sparse::factorization::detail
