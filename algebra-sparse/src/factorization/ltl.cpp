#include "algebra_sparse/factorization/ltl.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <type_traits>

#include <fmt/format.h>

#include "../scaled_columns.hpp"
#include "ancestors.hpp"
#include "columns_by_bytes.hpp"
#include "tile_transpose.hpp"
#include "wide_column_group.hpp"
#include "wide_chain_update.hpp"
#include "wide_factor_inverse.hpp"
#include "wide_short_chain_factor.hpp"
#include "wide_short_chain_inverse.hpp"
#include "algebra_sparse/factorization/short_chain_steps.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::factorization::ltl {

namespace {

/// (r, c) ↦ column(c)[r] without Eigen's index evaluation on every access of the walks (the
/// pointers are const for a const view).
template <class View>
auto column_pointers(View& m) {
  const auto data = m.data();
  const auto stride = static_cast<std::uint64_t>(m.outerStride());
  return [data, stride](std::uint64_t c) { return data + c * stride; };
}

using detail::column_pointers_by_bytes;
using detail::ColumnsByBytes;

template <class T>
void zero_strict_upper(DMatrixViewMut<T>& m) {
  for (Eigen::Index c = 1; c < m.cols(); ++c) {
    for (Eigen::Index r = 0; r < c; ++r) m(r, c) = T(0);
  }
}

/// m's strict upper triangle ← the transpose of its strict lower triangle, m(c, a) = m(a, c)
/// for a > c, in tile columns of 4: b = 0, 4, … and, when n is not a multiple of 4, b = n − 4
/// for the last columns. Every tile goes through registers, four packet loads down its
/// columns transposed: the tiles below the diagonal tile (rows a = b + 4, b + 8, … and, for
/// the rows past the last of those, a = n − 4) in four packet stores along the rows; the
/// diagonal tile first, each of its columns stored back with its lanes above the diagonal
/// taken from the transpose. A tile that overlaps one before it writes the entries they
/// share the values they already hold: each of its stores puts m(a, c) into m(c, a), and
/// where such an entry lies on or above the diagonal it lies in the diagonal tile, already
/// mirrored.
void mirror_lower_triangle(DMatrixViewMut<float>& m) {
  constexpr std::uint64_t P = 4;
  const auto n = static_cast<std::uint64_t>(m.rows());
  const auto column = column_pointers(m);
  if (n < P) {
    for (std::uint64_t c = 0; c < n; ++c)
      for (std::uint64_t a = c + 1; a < n; ++a) column(a)[c] = column(c)[a];
    return;
  }
  // Lanes r < c of column c of a diagonal tile lie above the diagonal (column 0 has none).
  const __m128 above_1 = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, 0, 0));
  const __m128 above_2 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
  const __m128 above_3 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  const auto blend = [](__m128 above, __m128 mirrored, __m128 kept) {
    return _mm_or_ps(_mm_and_ps(above, mirrored), _mm_andnot_ps(above, kept));
  };
  for (std::uint64_t next = 0; next < n; next += P) {
    const std::uint64_t b = std::min(next, n - P);
    {
      const __m128 c1 = _mm_loadu_ps(column(b + 1) + b), c2 = _mm_loadu_ps(column(b + 2) + b);
      const __m128 c3 = _mm_loadu_ps(column(b + 3) + b);
      __m128 t0 = _mm_loadu_ps(column(b) + b), t1 = c1, t2 = c2, t3 = c3;
      _MM_TRANSPOSE4_PS(t0, t1, t2, t3);
      _mm_storeu_ps(column(b + 1) + b, blend(above_1, t1, c1));
      _mm_storeu_ps(column(b + 2) + b, blend(above_2, t2, c2));
      _mm_storeu_ps(column(b + 3) + b, blend(above_3, t3, c3));
    }
    std::uint64_t a = b + P;
    for (; a + P <= n; a += P) detail::transpose_tile(column, b, a);
    if (a < n) detail::transpose_tile(column, b, n - P);
  }
}

/// y[a] ← y[a] − x_r[a]·w_r for r = 0 … R − 1 in turn, for a ∈ [begin, end); every other
/// value of y keeps its bits. Four values to a packet when there are at least four: the rows
/// past the last full packet go in the packet ending at `end`, formed first from the values as
/// they were, so the values it shares with the packet before it come out of both the same.
/// Fewer than four go in the one packet ending at `end` when end ≥ 4 (y and each x_r are
/// readable from end − 4 on, inside their columns): its lanes below `begin` store back the
/// values they loaded, so what they compute reaches no result. Only with end < 4 do the
/// values go one by one.
template <int R>
[[gnu::always_inline]] inline void subtract_scaled(float* y, const std::array<const float*, R>& x,
                                                   const std::array<float, R>& w, std::uint64_t begin,
                                                   std::uint64_t end) {
  if (end - begin < 4 && end < 4) {
    for (std::uint64_t a = begin; a < end; ++a) {
      float v = y[a];
      for (int r = 0; r < R; ++r) v = v - x[r][a] * w[r];
      y[a] = v;
    }
    return;
  }
  __m128 weight[R];
  for (int r = 0; r < R; ++r) weight[r] = _mm_set1_ps(w[r]);
  const auto scaled_difference = [&](std::uint64_t a) {
    __m128 v = _mm_loadu_ps(y + a);
    for (int r = 0; r < R; ++r) v = _mm_sub_ps(v, _mm_mul_ps(_mm_loadu_ps(x[r] + a), weight[r]));
    return v;
  };
  if (end - begin < 4) {
    static constexpr std::int32_t lanes_from[6] = {0, 0, 0, -1, -1, -1};
    const std::uint64_t last = end - 4;
    const __m128 kept = _mm_loadu_ps(y + last);
    const __m128 updated =
        _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes_from + (end - begin) - 1)));
    _mm_storeu_ps(y + last, _mm_or_ps(_mm_and_ps(updated, scaled_difference(last)), _mm_andnot_ps(updated, kept)));
    return;
  }
  const std::uint64_t last = end - 4;
  const __m128 tail = scaled_difference(last);
  for (std::uint64_t a = begin; a < last; a += 4) _mm_storeu_ps(y + a, scaled_difference(a));
  _mm_storeu_ps(y + last, tail);
}

/// H(a, b) −= L(k_r, a)·L(k_r, b) for r = 0 … R − 1 in turn, for the nodes a of the chain that
/// starts at `top` and every b on a's chain (b = a included); rows[r] holds row k_r of L by
/// index. The chain is a series of runs of consecutive indices [bottom, top] (each node's
/// parent the index below it); in column b, the rows of one run that take an update,
/// [max(b, bottom), top], are contiguous, as is each row of L, so each run's part of a column
/// is one scaled subtraction over packets.
template <int R, class Column>
[[gnu::always_inline]] inline void update_chain(const std::uint64_t* parents, const Column& column,
                                                std::uint64_t top, const std::array<const float*, R>& rows) {
  const auto weights = [&](std::uint64_t b) {
    std::array<float, R> w;
    for (int r = 0; r < R; ++r) w[r] = rows[r][b];
    return w;
  };
  while (top != elimination_tree::NO_PARENT) {
    // The run's own columns b, from its top down, take rows [b, top]; the columns above it
    // all take the whole run, [bottom, top].
    std::uint64_t bottom = top;
    for (;;) {
      subtract_scaled<R>(column(bottom), rows, weights(bottom), bottom, top + 1);
      const std::uint64_t p = parents[bottom];
      if (p == elimination_tree::NO_PARENT || p + 1 != bottom) break;
      bottom = p;
    }
    for (std::uint64_t b = parents[bottom]; b != elimination_tree::NO_PARENT; b = parents[b]) {
      subtract_scaled<R>(column(b), rows, weights(b), bottom, top + 1);
    }
    top = parents[bottom];
  }
}

/// The pivot rule of `ltl`: a pivot ≤ 0 refuses the matrix (NaN passes).
struct RefuseNonPositivePivots {
  bool accept(std::uint64_t, float& pivot) const { return !(pivot <= 0.0f); }
};

/// The pivot rule of `ltl_with_pivot_floor`: a pivot below its row's floor (NaN is not)
/// is raised to it, the raise noted.
struct RaisePivotsToFloor {
  std::span<const float> floors;
  std::span<float> raises;
  std::optional<std::uint64_t> first_raised;

  bool accept(std::uint64_t k, float& pivot) {
    if (pivot < floors[k]) {
      if (!raises.empty()) raises[k] = floors[k] - pivot;
      if (!first_raised) first_raised = k;
      pivot = floors[k];
    }
    return true;
  }
};

/// Rows a_m = k − m of L for m = 0 … G − 1, each the parent of the one before, which share the
/// chain of a_0 (the next rows of the group, then the chain of a_G−1's parent):
/// L(a_m, b) = (H(a_m, b) − L(a_0, a_m)·L(a_0, b) − … − L(a_m−1, a_m)·L(a_m−1, b))/L(a_m, a_m)
/// for the ancestors b of a_m and L(a_m, a_m) = √ of the same difference at b = a_m: each
/// entry takes the updates of the group's rows before it as it is read, the values those
/// updates would have stored. H(a, b) is column(b)[a]; each quotient is also kept above the
/// diagonal of column a_m, at column(a_m)[b], so that row a_m of L lies along a column (the
/// strict upper triangle's other entries are neither read nor written).
/// The entries go node by node down the chain, at each node b = a_p row a_0's quotient, then
/// row a_1's, … and, for p < G, row a_p's pivot: a row's square root then waits on the row
/// before's first quotient, not behind all its quotients on the one divider, and every value
/// is the same operations on the same operands in the same order as row after row.
/// rows[m] ← column(a_m); false, with the row in `refused`, for a pivot the rule refuses.
template <int G, class Rule, class Column>
[[gnu::always_inline]] inline bool factor_group(const std::uint64_t* parents, const Column& column, std::uint64_t k,
                                                Rule& rule, std::array<const float*, G>& rows,
                                                std::uint64_t& refused) {
  std::array<float*, G> own;
  // weight[m][r] = L(a_r, a_m) for r < m; root[m] = L(a_m, a_m).
  float weight[G][G];
  float root[G];
#pragma GCC unroll 4
  for (int m = 0; m < G; ++m) own[m] = column(k - m);
  // The difference of row a_m at node b, at[r] = L(a_r, b) for r < m.
  const auto entry = [&](int m, std::uint64_t b, const float* at) {
    float v = *column.row(k - m)(b);
#pragma GCC unroll 4
    for (int r = 0; r < m; ++r) v = v - weight[m][r] * at[r];
    return v;
  };
  // Rows a_0 … a_count−1's quotients at node b, into at.
  const auto quotients = [&](int count, std::uint64_t b, float* at) {
#pragma GCC unroll 4
    for (int m = 0; m < count; ++m) {
      at[m] = entry(m, b, at) / root[m];
      *column.row(k - m)(b) = at[m];
      own[m][b] = at[m];
    }
  };
  const auto take_pivot = [&](int p, const float* at) {
    float pivot = entry(p, k - p, at);
    if (!rule.accept(k - p, pivot)) {
      refused = k - p;
      return false;
    }
    root[p] = std::sqrt(pivot);
    own[p][k - p] = root[p];
    return true;
  };
  float at[G];
  if (!take_pivot(0, at)) return false;
#pragma GCC unroll 4
  for (int p = 1; p < G; ++p) {
    quotients(p, k - p, at);
#pragma GCC unroll 4
    for (int r = 0; r < p; ++r) weight[p][r] = at[r];
    if (!take_pivot(p, at)) return false;
  }
  // Along a run of consecutive ancestors the next node is b − 1, known before parents[b]
  // is loaded: the walk waits on a load only where a run ends, not at every node.
  for (std::uint64_t b = parents[k - G + 1]; b != elimination_tree::NO_PARENT; b = parents[b]) {
    for (;; --b) {
      quotients(G, b, at);
      if (b == 0 || parents[b] != b - 1) break;
    }
  }
#pragma GCC unroll 4
  for (int m = 0; m < G; ++m) rows[m] = own[m];
  return true;
}

/// y[a] ← x[a] for a ∈ [begin, end): four values to a packet, the last one ending at `end`
/// (overlapping the one before it), or one by one when there are fewer than four. x and y
/// do not overlap.
void copy_range(float* y, const float* x, std::uint64_t begin, std::uint64_t end) {
  if (end - begin < 4) {
    for (std::uint64_t a = begin; a < end; ++a) y[a] = x[a];
    return;
  }
  for (std::uint64_t a = begin; a < end - 4; a += 4) _mm_storeu_ps(y + a, _mm_loadu_ps(x + a));
  _mm_storeu_ps(y + end - 4, _mm_loadu_ps(x + end - 4));
}

/// X(j, i) = −Σ L(j, l)·X(l, i)/L(j, j) (l from j's parent up to i, in that order, from +0)
/// for G consecutive nodes of j's chain, nodes[g + 1] = parent(nodes[g]): one walk up to
/// nodes[0] forms all G sums, each with its own terms in its own order, and the sum of nodes[g]
/// then takes its g terms past nodes[0]. So each walk step's loads of the parent and of L(j, l)
/// serve G terms. `row_l` is column j above its diagonal, which holds row j of L by index
/// (row_l[l] = L(j, l) for the ancestors l of j), as the factorisation leaves it.
template <int G, class Column>
[[gnu::always_inline]] inline void chain_sums(const std::uint64_t* parents, std::uint64_t j, const std::uint64_t* nodes,
                                              const float* row_l, const Column& column, float l_jj) {
  float* c[G];
  float s[G];
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) {
    c[g] = column(nodes[g]);
    s[g] = 0.0f;
  }
  for (std::uint64_t l = parents[j];; l = parents[l]) {
    const float w = row_l[l];
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) s[g] += w * c[g][l];
    if (l == nodes[0]) break;
  }
#pragma GCC unroll 4
  for (int g = 1; g < G; ++g) {
#pragma GCC unroll 4
    for (int h = 1; h <= g; ++h) s[g] += row_l[nodes[h]] * c[g][nodes[h]];
  }
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) c[g][j] = -s[g] / l_jj;
}

/// The segments X(b.., l) of the ancestors l of b, nearest first, each weighed by its first
/// value X(b, l), for `wide_combine_columns` (`columns` is &X(b, 0)).
template <class T>
struct AncestorSegments {
  const std::uint64_t* parents;
  std::uint64_t node;
  const T* columns;
  std::uint64_t stride;

  bool next(T& w, const T*& x) {
    node = parents[node];
    if (node == elimination_tree::NO_PARENT) return false;
    x = columns + node * stride;
    w = *x;
    return true;
  }
};

/// target = X·Xᵀ for X = L⁻¹, which keeps the tree pattern of L: X(a, l) is structurally
/// non-zero only for l = a or an ancestor of a. So for a ≥ b, (X·Xᵀ)(a, b) is the sum of
/// X(a, l)·X(b, l) over l ∈ {b} ∪ ancestors(b), and the lower part of column b is a
/// combination of those columns of X, each taken from row b down (contiguous, so the sums
/// run over packets of rows, the ancestors' columns added in walk order); the upper triangle
/// is its mirror (`mirror_lower_triangle`, once the lower part is formed). This skips the
/// products with X's structural zeros that a dense product would form: for a tree of depth D
/// it costs O(n²·D) instead of n³.
template <class T>
void tree_product_with_transpose(const DMatrixViewMut<T>& x, std::span<const std::uint64_t> parents,
                                 DMatrixViewMut<T>& target) {
  const auto n = static_cast<std::uint64_t>(x.rows());
  const bool wide = tarven_utils::has_wide_vectors();
  const auto column = column_pointers(x);
  const auto product = column_pointers(target);
  for (std::uint64_t b = 0; b < n; ++b) {
    const std::uint64_t rows = n - b;
    if (wide && rows >= 2 && parents[b + 1] == b) {
      // b and its child b + 1 (and b + 1's b + 2) share their walk up from b
      // (`detail::wide_column_group`).
      const std::uint64_t count = rows >= 3 && parents[b + 2] == b + 1 ? 3 : 2;
      float* const y[3] = {product(b) + b, product(b + 1) + b, count == 3 ? product(b + 2) + b : nullptr};
      detail::wide_column_group(column(0), static_cast<std::uint64_t>(x.outerStride()), parents.data(), b, count,
                                rows, y);
      b += count - 1;
      continue;
    }
    const T* const own = column(b) + b;
    // X(b, l) is the first value of the column segment X(b.., l) it weighs.
    if (wide && rows >= 8)
      algebra_sparse::detail::wide_combine_columns(
          rows, *own, own,
          AncestorSegments<T>{parents.data(), b, column(0) + b, static_cast<std::uint64_t>(x.outerStride())},
          product(b) + b);
    else
      algebra_sparse::detail::combine_columns(
          rows, *own, own,
          [&](auto&& add) {
            detail::for_each_ancestor(parents, b, [&](std::uint64_t l) {
              const T* const segment = column(l) + b;
              add(*segment, segment);
            });
          },
          product(b) + b);
  }
  mirror_lower_triangle(target);
}

/// The longest chain the short-chain forms below take: a free joint's six DOFs, a ball
/// joint's three, a few hinges in a row. Their walks and packets cost more than their sums
/// there; a longer chain keeps the packets of the tree walks.
constexpr std::uint64_t kShortChain = 8;

/// Whether the rows form one chain, each row's parent the row before it, and there are at
/// most kShortChain of them.
bool is_short_chain(std::span<const std::uint64_t> parents) {
  const std::uint64_t n = parents.size();
  if (n == 0 || n > kShortChain || parents[0] != elimination_tree::NO_PARENT) return false;
  for (std::uint64_t k = 1; k < n; ++k)
    if (parents[k] != k - 1) return false;
  return true;
}

/// The fewest rows whose factorisation and inverse the packets form for less than the scalar
/// sums: below it, the transposes' two dozen shuffles each cost more than the sums they
/// replace.
constexpr std::uint64_t kWideShortChainProduct = 5;

/// `factorize_in_place` for a short chain of N rows (every row below k an ancestor of k),
/// element by element what the tree walks form: H(a, b) −= L(k, a)·L(k, b) for b ≤ a < k, by
/// k from the last row up, each row of L formed once the rows below it are. The lower
/// triangle is worked on in a local copy (h[c][r] = entry (r, c)), which the compiler keeps
/// apart from the storage and unrolls over; stored back at the end (or at a refused pivot),
/// with row k of L also along column k above the diagonal.
template <std::uint64_t N, class Rule, class Column>
[[gnu::always_inline]] inline bool factorize_short_chain(Column column, Rule& rule, std::uint64_t& refused) {
  float h[N][N];
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c < N; ++c)
#pragma GCC unroll 8
    for (std::uint64_t r = c; r < N; ++r) h[c][r] = column(c)[r];
  const auto store = [&] {
#pragma GCC unroll 8
    for (std::uint64_t c = 0; c < N; ++c) {
#pragma GCC unroll 8
      for (std::uint64_t r = c; r < N; ++r) column(c)[r] = h[c][r];
#pragma GCC unroll 8
      for (std::uint64_t r = 0; r < c; ++r) column(c)[r] = h[r][c];
    }
  };
#pragma GCC unroll 8
  for (std::uint64_t t = 0; t < N; ++t) {
    const std::uint64_t k = N - 1 - t;
    float pivot = h[k][k];
    if (!rule.accept(k, pivot)) {
      refused = k;
      store();
      return false;
    }
    take_short_chain_pivot<N>(h, k, std::sqrt(pivot));
  }
  store();
  return true;
}

/// `factorize_short_chain` out of line, in the baseline instructions and in AVX2's, as
/// `invert_short_chain` goes.
template <std::uint64_t N, class Rule, class Column>
[[gnu::noinline]] bool baseline_factorize_short_chain(Column column, Rule& rule, std::uint64_t& refused) {
  return factorize_short_chain<N>(column, rule, refused);
}
template <std::uint64_t N, class Rule, class Column>
[[gnu::noinline]] TARVEN_TARGET_AVX2 bool wide_factorize_short_chain(Column column, Rule& rule,
                                                                     std::uint64_t& refused) {
  if constexpr (N < kWideShortChainProduct)
    return factorize_short_chain<N>(column, rule, refused);
  else
    return detail::wide_factorize_short_chain_rows<N>(column, rule, refused);
}

/// `inverse_to` for a short chain of N rows, element by element what the tree walks form:
/// X(j, i) = −(Σ L(j, l)·X(l, i) over l = j − 1 down to i, from +0)/L(j, j), row by row,
/// X(j, j) = 1/L(j, j) once row j is formed (row j of L read above the diagonal of column j),
/// into x[c][r] = X(r, c) for r ≥ c (x's other entries keep their values); in local copies, as
/// `factorize_short_chain`.
template <std::uint64_t N, class Column>
[[gnu::always_inline]] inline void invert_short_chain_factor(Column column, float (&x)[N][N]) {
  float l[N][N];
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c < N; ++c) {
#pragma GCC unroll 8
    for (std::uint64_t r = c; r < N; ++r) x[c][r] = column(c)[r];
#pragma GCC unroll 8
    for (std::uint64_t r = 0; r < c; ++r) l[c][r] = column(c)[r];
  }
  invert_short_chain_rows<N>(l, x);
}

/// `inverse_to` for a short chain of N rows: X (`invert_short_chain_factor`), then
/// target(a, b) = X(b, b)·X(a, b) + Σ X(b, l)·X(a, l) over l = b − 1 down to 0 for a ≥ b,
/// mirrored above the diagonal; the storage ends as X over zeros.
template <std::uint64_t N, class Column>
[[gnu::always_inline]] inline void invert_short_chain(Column column, Column product) {
  float x[N][N];
  invert_short_chain_factor<N>(column, x);
#pragma GCC unroll 8
  for (std::uint64_t b = 0; b < N; ++b) {
#pragma GCC unroll 8
    for (std::uint64_t a = b; a < N; ++a) {
      float sum;
      short_chain_inverse_entry<N>(x, a, b, sum);
      product(b)[a] = sum;
      product(a)[b] = sum;
    }
  }
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c < N; ++c) {
#pragma GCC unroll 8
    for (std::uint64_t r = 0; r < c; ++r) column(c)[r] = 0.0f;
#pragma GCC unroll 8
    for (std::uint64_t r = c; r < N; ++r) column(c)[r] = x[c][r];
  }
}

/// `invert_short_chain` out of line, in the baseline instructions and in AVX2's, chosen at
/// run time. The AVX2 one takes the same scalar operations in the same order, to the
/// same bits, in fewer instructions with AVX's three-operand forms; from
/// kWideShortChainProduct rows on, X is formed a row to a packet and kept in columns of eight
/// over zeros (x[c][r] = +0 above the diagonal, the storage's value there), and X·Xᵀ and the
/// stores go a column to a packet (`detail::wide_invert_short_chain_factor`,
/// `detail::wide_short_chain_product`).
template <std::uint64_t N, class Column>
[[gnu::noinline]] void baseline_invert_short_chain(Column column, Column product) {
  invert_short_chain<N>(column, product);
}
template <std::uint64_t N, class Column>
[[gnu::noinline]] TARVEN_TARGET_AVX2 void wide_invert_short_chain(Column column, Column product) {
  if constexpr (N < kWideShortChainProduct) {
    invert_short_chain<N>(column, product);
  } else {
    float x[N][8];
    detail::wide_invert_short_chain_factor<N>(column, x);
    detail::wide_short_chain_product<N>(x, product);
    detail::wide_store_columns<N>(x, column);
  }
}

/// f(std::integral_constant<std::uint64_t, n>) for 1 ≤ n ≤ kShortChain.
template <class F>
decltype(auto) with_short_chain_size(std::uint64_t n, F&& f) {
  switch (n) {
    case 1: return f(std::integral_constant<std::uint64_t, 1>{});
    case 2: return f(std::integral_constant<std::uint64_t, 2>{});
    case 3: return f(std::integral_constant<std::uint64_t, 3>{});
    case 4: return f(std::integral_constant<std::uint64_t, 4>{});
    case 5: return f(std::integral_constant<std::uint64_t, 5>{});
    case 6: return f(std::integral_constant<std::uint64_t, 6>{});
    case 7: return f(std::integral_constant<std::uint64_t, 7>{});
    default: return f(std::integral_constant<std::uint64_t, kShortChain>{});
  }
}

/// The most rows of `factorize_rows` that go together in one pass over their chain.
constexpr std::uint64_t kGroupRows = 4;

/// The rows of `factorize_in_place` along the tree: row by row from the last, each row's
/// update of its chain after it; up to kGroupRows rows each hanging from the one before go
/// together. Wide takes the chain updates in packets of eight (`detail::wide_update_chain`),
/// else of four, to the same bits. false, with the row in `refused`, for a pivot the rule
/// refuses.
template <bool Wide, class Rule, class Column>
bool factorize_rows(std::span<const std::uint64_t> parents, const Column& column, Rule& rule,
                    std::uint64_t& refused) {
  // A group of G rows k, k − 1, …, each the parent of the one before, shares the chain of its
  // last row's parent: each row takes the updates of the rows before it as it is formed, and
  // one pass over that chain gives every other entry the G updates in turn, as the steps one
  // after the other would.
  // The tree's and the storage's pointers held by value in the group: through references
  // the walks loaded them again at every step.
  const std::uint64_t* const tree = parents.data();
  const auto group = [&, tree, column]<int G>(std::uint64_t k) {
    std::array<const float*, G> rows;
    if (!factor_group<G>(tree, column, k, rule, rows, refused)) return false;
    if constexpr (Wide)
      detail::wide_update_chain<G>(tree, column, tree[k - G + 1], rows);
    else
      update_chain<G>(tree, column, tree[k - G + 1], rows);
    return true;
  };
  for (std::uint64_t k = parents.size(); k-- > 0;) {
    std::uint64_t g = 1;
    while (g < kGroupRows && g <= k && parents[k - g + 1] == k - g) ++g;
    bool formed = false;
    switch (g) {
      case 1: formed = group.template operator()<1>(k); break;
      case 2: formed = group.template operator()<2>(k); break;
      case 3: formed = group.template operator()<3>(k); break;
      default: formed = group.template operator()<kGroupRows>(k); break;
    }
    if (!formed) return false;
    k -= g - 1;
  }
  return true;
}

/// `factorize_rows` out of line, in the baseline instructions and in AVX2's, chosen at run
/// time; each takes every call in it inline, so that the wide one's chain updates are
/// compiled for AVX2 where they are called.
template <class Rule, class Column>
[[gnu::noinline, gnu::flatten]] bool baseline_factorize_rows(std::span<const std::uint64_t> parents, Column column,
                                                             Rule& rule, std::uint64_t& refused) {
  return factorize_rows<false>(parents, column, rule, refused);
}
template <class Rule, class Column>
[[gnu::noinline, gnu::flatten]] TARVEN_TARGET_AVX2 bool wide_factorize_rows(std::span<const std::uint64_t> parents, Column column,
                                                                Rule& rule, std::uint64_t& refused) {
  return factorize_rows<true>(parents, column, rule, refused);
}

/// The factorisation of `matrix` in place, each pivot checked by `rule`.
template <class Rule>
std::expected<void, FactorizationError> factorize_in_place(DMatrixViewMut<float>& h,
                                                           std::span<const std::uint64_t> parents, Rule& rule) {
  const auto nrows = static_cast<std::uint64_t>(h.rows());
  const auto ncols = static_cast<std::uint64_t>(h.cols());
  if (nrows != ncols) return std::unexpected(FactorizationError{FactorizationError::NotSquare{nrows, ncols}});
  if (parents.size() != nrows) {
    return std::unexpected(FactorizationError{FactorizationError::DimensionMismatch{nrows, parents.size()}});
  }
  const std::uint64_t n = nrows;
  const auto column = column_pointers_by_bytes(h);
  const auto not_positive_definite = [](std::uint64_t k) {
    return std::unexpected(FactorizationError{FactorizationError::NotPositiveDefinite{k, k}});
  };
  // A short chain's parents are NO_PARENT and indices below n: they pass check_parents,
  // which only the tree walks then need.
  if (is_short_chain(parents)) {
    // On the rule itself: a copy of it, just stored a member at a time, is loaded in wider
    // parts that wait for those stores to reach the cache before the chain can start.
    std::uint64_t refused = 0;
    const bool wide = tarven_utils::has_wide_vectors();
    const bool accepted = with_short_chain_size(n, [&](auto size) {
      constexpr std::uint64_t N = decltype(size)::value;
      return wide ? wide_factorize_short_chain<N>(column, rule, refused)
                  : baseline_factorize_short_chain<N>(column, rule, refused);
    });
    if (!accepted) return not_positive_definite(refused);
    return {};
  }
  detail::check_parents(parents, n);
  std::uint64_t refused = 0;
  const bool accepted = tarven_utils::has_wide_vectors() ? wide_factorize_rows(parents, column, rule, refused)
                                                         : baseline_factorize_rows(parents, column, rule, refused);
  if (!accepted) return not_positive_definite(refused);
  return {};
}

/// The factor storage becomes X = L⁻¹ over zeros, row by row along the tree (the baseline
/// form of `detail::wide_invert_factor`); column 0 of `target` is its scratch.
template <class T>
void invert_factor_by_rows(DMatrixViewMut<T>& x, std::span<const std::uint64_t> parents, DMatrixViewMut<T>& target) {
  const auto n = static_cast<std::uint64_t>(x.rows());
  // Above its diagonal, column j holds row j of L on its chain (ltl wrote it there; the
  // other entries above the diagonal are as ltl found them): the walks below read it there
  // and then clear the strict upper triangle, so the storage ends as X with zeros above its
  // diagonal.
  // X row by row, in place: X(j, i) = −Σ L(j, l)·X(l, i)/L(j, j) over the ancestors l ≥ i of
  // j, nearest first, reads rows l < j of X only, so the entries of one row do not wait on
  // one another (a column's entries would: each needs the one of its parent row).
  //
  // Only the ancestors i of j have a chain from j to i. For any other i the chain's entries
  // l ≥ i are themselves not below i, so (by induction over j) each X(l, i) is −0, the sum
  // of their products with L's finite entries stays +0 and X(j, i) = −0/L(j, j): one
  // quotient per row (a NaN pivot still gives NaN). No row reads an entry off its chain, so
  // these go first, down the columns (X(j, i) ← −0/L(j, j) for every j > i, contiguous), and
  // the rows then overwrite their chain entries. The quotients are formed in column 0 of the
  // target (written only at the end); row j's L, which every entry of the row reads, is read
  // where ltl left it, above the diagonal of column j, which no entry of X lies in.
  //
  // The ancestors i of j four at a time (`chain_sums`): the chain of i's parent is i's and one
  // more node, so one walk up i's chain forms the sums of i and of its next three ancestors.
  const auto column = column_pointers(x);
  T* const off_chain = column_pointers(target)(0);
  for (std::uint64_t j = 0; j < n; ++j) off_chain[j] = -T(0) / column(j)[j];
  // Rows from `chain` on each hang from the one before: below the diagonal of those columns
  // every row descends from the column, so none is off its chain.
  std::uint64_t chain = n == 0 ? 0 : n - 1;
  while (chain > 0 && parents[chain] == chain - 1) --chain;
  for (std::uint64_t i = 0; i < chain; ++i) copy_range(column(i), off_chain, i + 1, n);
  for (std::uint64_t j = 0; j < n; ++j) {
    const T l_jj = column(j)[j];
    const T* const row_l = column(j);
    // Up to four nodes of the chain at a time (fewer only at its top).
    for (std::uint64_t i = parents[j]; i != elimination_tree::NO_PARENT;) {
      std::uint64_t nodes[4] = {i, parents[i], 0, 0};
      if (nodes[1] == elimination_tree::NO_PARENT) {
        chain_sums<1>(parents.data(), j, nodes, row_l, column, l_jj);
        break;
      }
      nodes[2] = parents[nodes[1]];
      if (nodes[2] == elimination_tree::NO_PARENT) {
        chain_sums<2>(parents.data(), j, nodes, row_l, column, l_jj);
        break;
      }
      nodes[3] = parents[nodes[2]];
      if (nodes[3] == elimination_tree::NO_PARENT) {
        chain_sums<3>(parents.data(), j, nodes, row_l, column, l_jj);
        break;
      }
      chain_sums<4>(parents.data(), j, nodes, row_l, column, l_jj);
      i = parents[nodes[3]];
    }
    column(j)[j] = T(1) / l_jj;
  }
  zero_strict_upper(x);
}

/// `inverse_to` along the elimination tree, on a factor that passed its checks.
template <class T>
[[gnu::noinline]] void invert_along_tree(DMatrixViewMut<T>& x, std::span<const std::uint64_t> parents,
                                         DMatrixViewMut<T>& target) {
  if (tarven_utils::has_wide_vectors())
    detail::wide_invert_factor(x, parents, column_pointers(target)(0));
  else
    invert_factor_by_rows(x, parents, target);
  tree_product_with_transpose(x, parents, target);
}

/// `LtlFactorization::solve_in_place` over a short chain of N rows (row k's parent k − 1,
/// so that row i's ancestors are i − 1, …, 0, nearest first): the same divisions, products
/// and differences in the same order, with the right side held in registers rather than
/// walked along the parents.
template <std::uint64_t N, class T>
void solve_short_chain(const DMatrixViewMut<T>& l, std::span<T> b) {
  // Unrolled whole, so that x stays in registers.
  T x[N];
#pragma GCC unroll 8
  for (std::uint64_t i = 0; i < N; ++i) x[i] = b[i];
  // Lᵀ·y = b from the last row up.
#pragma GCC unroll 8
  for (std::uint64_t r = 0; r < N; ++r) {
    const std::uint64_t i = N - 1 - r;
    x[i] = x[i] / l(i, i);
#pragma GCC unroll 8
    for (std::uint64_t q = 0; q < i; ++q) {
      const std::uint64_t j = i - 1 - q;
      x[j] = x[j] - x[i] * l(i, j);
    }
  }
  // L·x = y from the first row down.
#pragma GCC unroll 8
  for (std::uint64_t i = 0; i < N; ++i) {
#pragma GCC unroll 8
    for (std::uint64_t q = 0; q < i; ++q) {
      const std::uint64_t j = i - 1 - q;
      x[i] = x[i] - l(i, j) * x[j];
    }
    x[i] = x[i] / l(i, i);
  }
#pragma GCC unroll 8
  for (std::uint64_t i = 0; i < N; ++i) b[i] = x[i];
}

}  // namespace

template <class T>
std::expected<LtlFactorization<T>, FactorizationError> ltl(std::type_identity_t<DMatrixViewMut<T>> matrix,
                                                           std::span<const std::uint64_t> parents) {
  RefuseNonPositivePivots rule;
  if (auto done = factorize_in_place(matrix, parents, rule); !done) return std::unexpected(done.error());
  return LtlFactorization<T>(parents, matrix);
}

template <class T>
std::expected<FlooredLtl<T>, FactorizationError> ltl_with_pivot_floor(std::type_identity_t<DMatrixViewMut<T>> matrix,
                                                                      std::span<const std::uint64_t> parents,
                                                                      std::span<const T> floors, std::span<T> raises) {
  const auto n = static_cast<std::uint64_t>(matrix.rows());
  if (floors.size() != n) tarven_utils::fault(fmt::format("pivot floors must have {} elements", n));
  if (!raises.empty() && raises.size() != n) tarven_utils::fault(fmt::format("pivot raises must have {} elements", n));
  RaisePivotsToFloor rule{floors, raises, std::nullopt};
  if (auto done = factorize_in_place(matrix, parents, rule); !done) return std::unexpected(done.error());
  return FlooredLtl<T>{LtlFactorization<T>(parents, matrix), rule.first_raised};
}

template <class T>
void LtlFactorization<T>::solve_in_place(std::span<T> b) const {
  const auto n = static_cast<std::uint64_t>(factor_.rows());
  if (b.size() != n) tarven_utils::fault(fmt::format("RHS must have {} elements", n));
  // As in factorize_in_place, a short chain passes check_parents.
  if (is_short_chain(parents_)) {
    with_short_chain_size(n, [&](auto size) { solve_short_chain<decltype(size)::value>(factor_, b); });
    return;
  }
  detail::check_parents(parents_, n);
  const auto& l = factor_;
  // Lᵀ·y = b: row i of Lᵀ couples i with its descendants, which come later.
  for (std::uint64_t i = n; i-- > 0;) {
    b[i] = b[i] / l(i, i);
    detail::for_each_ancestor(parents_, i, [&](std::uint64_t j) { b[j] = b[j] - b[i] * l(i, j); });
  }
  // L·x = y: row i of L couples i with its ancestors, which come earlier.
  for (std::uint64_t i = 0; i < n; ++i) {
    detail::for_each_ancestor(parents_, i, [&](std::uint64_t j) { b[i] = b[i] - l(i, j) * b[j]; });
    b[i] = b[i] / l(i, i);
  }
}

template <class T>
void LtlFactorization<T>::inverse_to(DMatrixViewMut<T> target) && {
  const auto n = static_cast<std::uint64_t>(factor_.rows());
  if (static_cast<std::uint64_t>(target.rows()) != n) tarven_utils::fault(fmt::format("Target must have {} rows", n));
  if (static_cast<std::uint64_t>(target.cols()) != n) {
    tarven_utils::fault(fmt::format("Target must have {} columns", n));
  }
  // As in factorize_in_place, a short chain passes check_parents.
  if (is_short_chain(parents_)) {
    const auto product = column_pointers(target);
    const bool wide = tarven_utils::has_wide_vectors();
    with_short_chain_size(n, [&](auto size) {
      constexpr std::uint64_t N = decltype(size)::value;
      if (wide)
        wide_invert_short_chain<N>(column_pointers(factor_), product);
      else
        baseline_invert_short_chain<N>(column_pointers(factor_), product);
    });
    return;
  }
  detail::check_parents(parents_, n);
  invert_along_tree(factor_, parents_, target);
}

template class LtlFactorization<float>;
template std::expected<LtlFactorization<float>, FactorizationError> ltl<float>(DMatrixViewMut<float>,
                                                                               std::span<const std::uint64_t>);
template std::expected<FlooredLtl<float>, FactorizationError> ltl_with_pivot_floor<float>(
    DMatrixViewMut<float>, std::span<const std::uint64_t>, std::span<const float>, std::span<float>);

}  // namespace algebra_sparse::factorization::ltl
