#include "tarvensim_core/algorithm/impulse_method/solver/dense/kernel_order_product.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <immintrin.h>

#include "algorithm/impulse_method/check.hpp"
#include "algebra_sparse/diagonal.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

using algebra_sparse::DMatrixView;
using algebra_sparse::DMatrixViewMut;
using Eigen::Index;
using Eigen::internal::Packet4f;
using Eigen::internal::padd;
using Eigen::internal::pmul;
using Kernel = Eigen::internal::gebp_traits<float, float>;
template <int Packets>
using KernelOf = Eigen::internal::gebp_traits<float, float, false, false, Eigen::Architecture::Target, Packets>;

// The sums below are those of Eigen's kernel as built here: packets of four floats with no
// smaller packet, register blocks of 8 rows by 4 columns (2 packets × 4), a multiply and an
// add rounded apart (no fused multiply–add), one thread.
static_assert(Kernel::LhsProgress == 4 && Kernel::mr == 8 && Kernel::nr == 4);
static_assert(KernelOf<Eigen::internal::GEBPPacketHalf>::LhsProgress == 4 &&
              KernelOf<Eigen::internal::GEBPPacketQuarter>::LhsProgress == 4);
#if defined(EIGEN_VECTORIZE_FMA) || defined(EIGEN_HAS_OPENMP)
#error "kernel_order_product models Eigen's kernel without fused multiply-add, on one thread"
#endif

/// J's stored entries and the first depth of one panel, shared by its rows' terms.
struct PanelEntries {
  const std::uint64_t* columns;
  const float* values;
  std::uint64_t first;
};

/// The stored terms of one row inside one depth panel: J's entries [begin, end), ascending
/// columns from the panel's first.
struct PanelTerms {
  std::uint64_t begin;
  std::uint64_t end;
};

/// For G packets of four from `at`, packet g of depth k at at + stride·(k − first) + 4g (four
/// columns of Y in a row of Yᵀ, or four rows of a column of a dense factor): the packets
/// Σ J(i, k)·Y(k, j .. j + 3) over the terms, as the kernel sums them. Terms at panel depth
/// k − first below `split` go to partial sum (k − first) mod L, added as s0 + s1 (L = 2) or
/// (s0 + s1) + (s2 + s3) (L = 4); the rest follow in depth order (all of them for L = 1).
template <int L, int G>
void group_sums(const PanelEntries& entries, const PanelTerms& terms, const float* at, Index stride,
                std::uint64_t split, float* out) {
  const std::uint64_t* const columns = entries.columns;
  const std::uint64_t first = entries.first;
  Packet4f part[L][G];
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g)
    for (int q = 0; q < L; ++q) part[q][g] = Eigen::internal::pset1<Packet4f>(0.0f);
  const auto add_term = [&](std::uint64_t e, Packet4f* sums) {
    const float* y = at + stride * static_cast<Index>(columns[e] - first);
    const Packet4f value = Eigen::internal::pset1<Packet4f>(entries.values[e]);
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) sums[g] = padd(sums[g], pmul(value, Eigen::internal::ploadu<Packet4f>(y + 4 * g)));
  };
  std::uint64_t e = terms.begin;
  if constexpr (L > 1) {
    for (; e < terms.end && columns[e] - first < split; ++e) add_term(e, part[(columns[e] - first) % L]);
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
      if constexpr (L == 2) part[0][g] = padd(part[0][g], part[1][g]);
      if constexpr (L == 4) part[0][g] = padd(padd(part[0][g], part[1][g]), padd(part[2][g], part[3][g]));
    }
  }
  for (; e < terms.end; ++e) add_term(e, part[0]);
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g) Eigen::internal::pstoreu(out + 4 * g, part[0][g]);
}

/// The packets of one term in `wide_group_sums`: sums[h] += factor·y[8h .. 8h + 7] over the
/// G / 2 packets of eight, and last += factor·y[8·(G / 2) ..] for an odd G.
template <int G>
[[gnu::target("avx2"), gnu::always_inline]] inline void add_wide_term(float factor, const float* y, __m256* sums,
                                                                       __m128& last) {
  const __m256 value = _mm256_set1_ps(factor);
#pragma GCC unroll 4
  for (int h = 0; h < G / 2; ++h) sums[h] = _mm256_add_ps(sums[h], _mm256_mul_ps(value, _mm256_loadu_ps(y + 8 * h)));
  if constexpr (G % 2 == 1)
    last = _mm_add_ps(last, _mm_mul_ps(_mm256_castps256_ps128(value), _mm_loadu_ps(y + 8 * (G / 2))));
}

/// `group_sums<1, G>` (2 ≤ G ≤ 8) on 256-bit vectors: packets 2h and 2h + 1 of four are the
/// halves of packet h of eight, and an odd G keeps its last packet of four, so every lane takes
/// the same products and additions in the same order, with half the instructions.
template <int G>
[[gnu::target("avx2")]] void wide_group_sums(const PanelEntries& entries, const PanelTerms& terms, const float* at,
                                             Index stride, float* out) {
  static_assert(G >= 2 && G <= 8);
  constexpr int H = G / 2;
  __m256 sums[H];
#pragma GCC unroll 4
  for (int h = 0; h < H; ++h) sums[h] = _mm256_setzero_ps();
  __m128 last = _mm_setzero_ps();
  for (std::uint64_t e = terms.begin; e < terms.end; ++e)
    add_wide_term<G>(entries.values[e], at + stride * static_cast<Index>(entries.columns[e] - entries.first), sums,
                     last);
#pragma GCC unroll 4
  for (int h = 0; h < H; ++h) _mm256_storeu_ps(out + 8 * h, sums[h]);
  if constexpr (G % 2 == 1) _mm_storeu_ps(out + 8 * H, last);
}

/// `group_sums`, in 256-bit vectors when `wide` for L = 1 and G ≥ 2 (the same bits).
template <int L, int G>
void group_sums_of_width(bool wide, const PanelEntries& entries, const PanelTerms& terms, const float* at, Index stride,
                         std::uint64_t split, float* out) {
  if constexpr (L == 1 && G >= 2)
    if (wide) return wide_group_sums<G>(entries, terms, at, stride, out);
  group_sums<L, G>(entries, terms, at, stride, split, out);
}

/// `group_sums` for 1 ≤ groups ≤ 8, in 256-bit vectors when `wide` for L = 1 (the same bits).
template <int L>
void some_group_sums(int groups, const PanelEntries& entries, const PanelTerms& terms, const float* at, Index stride,
                     std::uint64_t split, float* out, bool wide) {
  switch (groups) {
    case 1: return group_sums_of_width<L, 1>(wide, entries, terms, at, stride, split, out);
    case 2: return group_sums_of_width<L, 2>(wide, entries, terms, at, stride, split, out);
    case 3: return group_sums_of_width<L, 3>(wide, entries, terms, at, stride, split, out);
    case 4: return group_sums_of_width<L, 4>(wide, entries, terms, at, stride, split, out);
    case 5: return group_sums_of_width<L, 5>(wide, entries, terms, at, stride, split, out);
    case 6: return group_sums_of_width<L, 6>(wide, entries, terms, at, stride, split, out);
    case 7: return group_sums_of_width<L, 7>(wide, entries, terms, at, stride, split, out);
    default: return group_sums_of_width<L, 8>(wide, entries, terms, at, stride, split, out);
  }
}

/// W(i .. i + 3, column) written (first depth panel) or added to. W starts at +0 in Eigen,
/// and +0 + s = s for a sum s that is never −0.
void put_packet(Packet4f sum, float* column, bool first_panel) {
  if (!first_panel) sum = padd(Eigen::internal::ploadu<Packet4f>(column), sum);
  Eigen::internal::pstoreu(column, sum);
}

/// Rows i .. i + R − 1 (R = 1, or 4 of one kind) over columns [j, j + count) of one panel:
/// the full groups of four in the kernel's sums for rows of their kind (L, split as in
/// `group_sums`), the last columns (fewer than four) in depth order, as a group whose lanes
/// past the panel are dropped. Four rows' packets are transposed in registers so that W is
/// written a column packet at a time. Packets of four: the baseline form of `wide_rows_of_8`
/// and `wide_split_rows`.
template <int L, int R>
void rows_panel(const PanelEntries& entries, const PanelTerms* terms, std::uint64_t split, DMatrixView<float> Yt,
                Index i, Index j, Index count, bool first_panel, DMatrixViewMut<float> W) {
  alignas(16) float sums[R][32];
  const auto emit = [&](Index groups, Index columns) {
    for (Index g = 0; g < groups; ++g) {
      const Index lanes = std::min<Index>(4, columns - 4 * g);
      if constexpr (R == 4) {
        using Eigen::internal::pload;
        Packet4f c0 = pload<Packet4f>(sums[0] + 4 * g), c1 = pload<Packet4f>(sums[1] + 4 * g);
        Packet4f c2 = pload<Packet4f>(sums[2] + 4 * g), c3 = pload<Packet4f>(sums[3] + 4 * g);
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        // Column by column, the packets kept in registers (an array of them went through the stack).
        float* const w = &W(i, j + 4 * g);
        const Index stride = W.outerStride();
        put_packet(c0, w, first_panel);
        if (lanes > 1) put_packet(c1, w + stride, first_panel);
        if (lanes > 2) put_packet(c2, w + 2 * stride, first_panel);
        if (lanes > 3) put_packet(c3, w + 3 * stride, first_panel);
      } else {
        for (Index q = 0; q < lanes; ++q) {
          float& w = W(i, j + 4 * g + q);
          w = first_panel ? sums[0][4 * g + q] : w + sums[0][4 * g + q];
        }
      }
    }
  };
  const Index end = j + count;
  const Index grouped = j + count / 4 * 4;
  const Index panel_start = Yt.outerStride() * static_cast<Index>(entries.first);
  while (j < grouped) {
    const Index groups = std::min<Index>(8, (grouped - j) / 4);
    for (int r = 0; r < R; ++r)
      some_group_sums<L>(static_cast<int>(groups), entries, terms[r], Yt.data() + j + panel_start, Yt.outerStride(),
                         split, sums[r], false);
    emit(groups, 4 * groups);
    j += 4 * groups;
  }
  if (j < end) {
    for (int r = 0; r < R; ++r)
      group_sums<1, 1>(entries, terms[r], Yt.data() + j + panel_start, Yt.outerStride(), 0, sums[r]);
    emit(1, end - j);
  }
}

/// c ← cᵀ for the 8 × 8 matrix whose row r is c[r] (lane q its entry (r, q)): pairs of rows
/// interleaved, then quadruples, then the halves exchanged.
[[gnu::target("avx2"), gnu::always_inline]] inline void transpose_8x8(__m256* c) {
  const __m256 t0 = _mm256_unpacklo_ps(c[0], c[1]), t1 = _mm256_unpackhi_ps(c[0], c[1]);
  const __m256 t2 = _mm256_unpacklo_ps(c[2], c[3]), t3 = _mm256_unpackhi_ps(c[2], c[3]);
  const __m256 t4 = _mm256_unpacklo_ps(c[4], c[5]), t5 = _mm256_unpackhi_ps(c[4], c[5]);
  const __m256 t6 = _mm256_unpacklo_ps(c[6], c[7]), t7 = _mm256_unpackhi_ps(c[6], c[7]);
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xee);
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xee);
  const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xee);
  const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xee);
  c[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
  c[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
  c[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
  c[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
  c[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
  c[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
  c[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
  c[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

/// One row's packets over 4·(2H + Half) columns from `at` on 256-bit vectors, `group_sums<1,
/// 2H + Half>` on one register block of 8 rows: Σ J(i, k)·Y(k, j .. j + 7) over the terms in
/// depth order from +0, H packets of eight, then with `Half` one of four.
template <int H, bool Half>
[[gnu::target("avx2"), gnu::always_inline]] inline void wide_row_sums(const PanelEntries& entries,
                                                                      const PanelTerms& terms, const float* at,
                                                                      Index stride, float* out) {
  static_assert(H >= 0 && H <= 8 && H + Half > 0);
  __m256 sums[H > 0 ? H : 1];
#pragma GCC unroll 8
  for (int h = 0; h < H; ++h) sums[h] = _mm256_setzero_ps();
  __m128 half = _mm_setzero_ps();
  const std::uint64_t* const columns = entries.columns;
  const float* const values = entries.values;
  const std::uint64_t first = entries.first;
  const auto add_term = [&](std::uint64_t e) __attribute__((target("avx2"), always_inline)) {
    const float* y = at + stride * static_cast<Index>(columns[e] - first);
    const __m256 value = _mm256_set1_ps(values[e]);
#pragma GCC unroll 8
    for (int h = 0; h < H; ++h) sums[h] = _mm256_add_ps(sums[h], _mm256_mul_ps(value, _mm256_loadu_ps(y + 8 * h)));
    if constexpr (Half) half = _mm_add_ps(half, _mm_mul_ps(_mm256_castps256_ps128(value), _mm_loadu_ps(y + 8 * H)));
  };
  // Two terms a pass, in order.
  std::uint64_t e = terms.begin;
  for (; e + 1 < terms.end; e += 2) {
    add_term(e);
    add_term(e + 1);
  }
  if (e < terms.end) add_term(e);
#pragma GCC unroll 8
  for (int h = 0; h < H; ++h) _mm256_store_ps(out + 8 * h, sums[h]);
  if constexpr (Half) _mm_store_ps(out + 8 * H, half);
}

/// Rows i .. i + 7, a register block of 8, over columns [j, j + columns) of one panel (at most
/// 64, in G groups of four) on 256-bit vectors: the sums of `rows_panel<1, 4>` on its two halves.
/// Each row's packets take one walk over its terms, the last columns (fewer than four) in a
/// packet of their own whose lanes past the panel are dropped (these rows sum every column in
/// depth order), and blocks of 8 × 8 sums are transposed in registers so that W is written eight
/// rows of a column at a time.
template <int G>
[[gnu::target("avx2")]] void wide_rows_of_8(const PanelEntries& entries, const PanelTerms* terms, DMatrixView<float> Yt,
                                            Index i, Index j, Index columns, bool first_panel,
                                            DMatrixViewMut<float> W) {
  static_assert(G >= 1 && G <= 16);
  alignas(32) float sums[8][64];
  const Index stride = W.outerStride();
#pragma GCC unroll 1
  for (int r = 0; r < 8; ++r)
    wide_row_sums<G / 2, G % 2 == 1>(entries, terms[r],
                                     Yt.data() + j + Yt.outerStride() * static_cast<Index>(entries.first),
                                     Yt.outerStride(), sums[r]);
  // An odd count of groups leaves half of the last block of eight columns unwritten: zeros,
  // whose columns are dropped.
  if constexpr (G % 2 == 1)
    for (int r = 0; r < 8; ++r) _mm_store_ps(sums[r] + 4 * G, _mm_setzero_ps());
  for (Index c0 = 0; c0 < columns; c0 += 8) {
    __m256 block[8];
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) block[r] = _mm256_load_ps(sums[r] + c0);
    transpose_8x8(block);
    float* const w = W.data() + i + (j + c0) * stride;
    const Index left = columns - c0;
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) {
      if (q >= left) break;
      const __m256 sum = first_panel ? block[q] : _mm256_add_ps(_mm256_loadu_ps(w + q * stride), block[q]);
      _mm256_storeu_ps(w + q * stride, sum);
    }
  }
}

using WideRowsOf8 = void (*)(const PanelEntries&, const PanelTerms*, DMatrixView<float>, Index, Index, Index, bool,
                             DMatrixViewMut<float>);

template <int... G>
constexpr std::array<WideRowsOf8, sizeof...(G) + 1> rows_of_8_table(std::integer_sequence<int, G...>) {
  return {nullptr, &wide_rows_of_8<G + 1>...};
}

/// `wide_rows_of_8` by its groups of four columns, 1 to 16.
constexpr auto kWideRowsOf8 = rows_of_8_table(std::make_integer_sequence<int, 16>{});

/// The packets of one term, in `wide_split_row_sums` and `wide_block_column_sums`:
/// eights[h] += factor·y[8h .. 8h + 7] for h < H, with `Four` four += factor·y[8H .. 8H + 3],
/// with `Tail` tail += factor·tail_y[0 .. 3].
template <int H, bool Four, bool Tail>
[[gnu::target("avx2"), gnu::always_inline]] inline void add_term_packets(float factor, const float* y,
                                                                        const float* tail_y, __m256* eights,
                                                                        __m128& four, __m128& tail) {
  const __m256 value = _mm256_set1_ps(factor);
#pragma GCC unroll 4
  for (int h = 0; h < H; ++h)
    eights[h] = _mm256_add_ps(eights[h], _mm256_mul_ps(value, _mm256_loadu_ps(y + 8 * h)));
  if constexpr (Four) four = _mm_add_ps(four, _mm_mul_ps(_mm256_castps256_ps128(value), _mm_loadu_ps(y + 8 * H)));
  if constexpr (Tail) tail = _mm_add_ps(tail, _mm_mul_ps(_mm256_castps256_ps128(value), _mm_loadu_ps(tail_y)));
}

/// One row's packets over 4·(2H + Half) columns from `at` and, with `Tail`, the packet of four
/// from `tail_at` on 256-bit vectors: the sums `group_sums<L, 2H + Half>` and `group_sums<1, 1>`
/// form for a row of a block of kind L (2: the block of 4, 4: a single row), in one walk over
/// its terms with every partial sum in a register of its own (the term's partial sum chosen
/// by a branch).
template <int L, int H, bool Half, bool Tail>
[[gnu::target("avx2")]] void wide_split_row_sums(const PanelEntries& entries, const PanelTerms& terms, const float* at,
                                                 const float* tail_at, Index stride, std::uint64_t split, float* out) {
  static_assert((L == 2 || L == 4) && H >= 0 && H + Half + Tail > 0);
  constexpr int P = H > 0 ? H : 1;
  __m256 part[L][P];
  __m128 half[L];
#pragma GCC unroll 4
  for (int q = 0; q < L; ++q) {
#pragma GCC unroll 4
    for (int h = 0; h < P; ++h) part[q][h] = _mm256_setzero_ps();
    half[q] = _mm_setzero_ps();
  }
  __m128 tail = _mm_setzero_ps();
  const std::uint64_t* const columns = entries.columns;
  const float* const values = entries.values;
  const std::uint64_t first = entries.first;
  constexpr auto add = add_term_packets<H, Half, Tail>;
  std::uint64_t e = terms.begin;
  const auto add_split = [&](std::uint64_t at_entry, std::uint64_t k) __attribute__((target("avx2"), always_inline)) {
    const Index offset = stride * static_cast<Index>(k);
    const float* y = at + offset;
    const float* tail_y = tail_at + offset;
    const float value = values[at_entry];
    if constexpr (L == 2) {
      if (k % 2 == 0)
        add(value, y, tail_y, part[0], half[0], tail);
      else
        add(value, y, tail_y, part[1], half[1], tail);
    } else {
      switch (k % 4) {
        case 0: add(value, y, tail_y, part[0], half[0], tail); break;
        case 1: add(value, y, tail_y, part[1], half[1], tail); break;
        case 2: add(value, y, tail_y, part[2], half[2], tail); break;
        default: add(value, y, tail_y, part[3], half[3], tail); break;
      }
    }
  };
  // Two terms a pass: the columns ascend, so the second below split puts both there.
  for (; e + 1 < terms.end; e += 2) {
    const std::uint64_t k1 = columns[e + 1] - first;
    if (k1 >= split) break;
    add_split(e, columns[e] - first);
    add_split(e + 1, k1);
  }
  for (; e < terms.end && columns[e] - first < split; ++e) add_split(e, columns[e] - first);
#pragma GCC unroll 4
  for (int h = 0; h < H; ++h) {
    if constexpr (L == 2) part[0][h] = _mm256_add_ps(part[0][h], part[1][h]);
    if constexpr (L == 4)
      part[0][h] = _mm256_add_ps(_mm256_add_ps(part[0][h], part[1][h]), _mm256_add_ps(part[2][h], part[3][h]));
  }
  if constexpr (L == 2) half[0] = _mm_add_ps(half[0], half[1]);
  if constexpr (L == 4) half[0] = _mm_add_ps(_mm_add_ps(half[0], half[1]), _mm_add_ps(half[2], half[3]));
  for (; e < terms.end; ++e) {
    const Index offset = stride * static_cast<Index>(columns[e] - first);
    add(values[e], at + offset, tail_at + offset, part[0], half[0], tail);
  }
#pragma GCC unroll 4
  for (int h = 0; h < H; ++h) _mm256_store_ps(out + 8 * h, part[0][h]);
  if constexpr (Half) _mm_store_ps(out + 8 * H, half[0]);
  if constexpr (Tail) _mm_store_ps(out + 8 * H + 4 * Half, tail);
}

using WideSplitRowSums = void (*)(const PanelEntries&, const PanelTerms&, const float*, const float*, Index,
                                  std::uint64_t, float*);

/// The columns of one walk of `wide_split_rows` for rows of kind L: as many partial sums as
/// fit in registers.
template <int L>
constexpr Index kSplitWalkColumns = L == 2 ? 32 : 16;

/// `wide_split_row_sums<L, …>` by its groups of four columns (0 to kSplitWalkColumns<L> / 4) and
/// whether it forms the last columns.
template <int L, int G, bool Tail>
constexpr WideSplitRowSums split_row_sums_entry() {
  if constexpr (G == 0 && !Tail)
    return nullptr;
  else
    return &wide_split_row_sums<L, G / 2, G % 2 == 1, Tail>;
}

template <int L, int... G>
constexpr std::array<std::array<WideSplitRowSums, 2>, sizeof...(G)> split_row_sums_table(
    std::integer_sequence<int, G...>) {
  return {{{split_row_sums_entry<L, G, false>(), split_row_sums_entry<L, G, true>()}...}};
}

template <int L>
constexpr auto kWideSplitRowSums =
    split_row_sums_table<L>(std::make_integer_sequence<int, kSplitWalkColumns<L> / 4 + 1>{});

/// Rows i .. i + R − 1 of kind L (R = 4 for the block of 4, 1 for a single row) over columns
/// [j, j + count) of one panel on 256-bit vectors: the sums of `rows_panel<L, R>`, each row's in
/// one walk over its terms per kSplitWalkColumns<L> columns, the last columns (fewer than four)
/// in the walk that reaches them, and W written four rows of a column at a time (R = 4) or
/// entry by entry.
template <int L, int R>
[[gnu::target("avx2")]] void wide_split_rows(const PanelEntries& entries, const PanelTerms* terms, std::uint64_t split,
                                             DMatrixView<float> Yt, Index i, Index j, Index count, bool first_panel,
                                             DMatrixViewMut<float> W) {
  constexpr Index kWalk = kSplitWalkColumns<L>;
  alignas(32) float sums[R][kWalk + 8];
  const Index stride = W.outerStride();
  const Index grouped = count / 4 * 4;
  for (Index c = 0; c < count; c += kWalk) {
    const Index groups = std::max<Index>(0, std::min(kWalk, grouped - c)) / 4;
    const bool tail = count > grouped && c <= grouped && grouped < c + kWalk;
    const WideSplitRowSums row_sums = kWideSplitRowSums<L>[static_cast<std::size_t>(groups)][tail];
    for (int r = 0; r < R; ++r) {
      const float* at = Yt.data() + j + c + Yt.outerStride() * static_cast<Index>(entries.first);
      row_sums(entries, terms[r], at, at + 4 * groups, Yt.outerStride(), split, sums[r]);
    }
    const Index columns = std::min(count - c, kWalk);
    float* const w = W.data() + i + (j + c) * stride;
    if constexpr (R == 4) {
      // Packets of eight columns of the four rows: an odd count of packets of four leaves the
      // last half unwritten, zeros whose columns are dropped.
      const Index packets = groups + tail;
      if (packets % 2 == 1)
        for (int r = 0; r < 4; ++r) _mm_store_ps(sums[r] + 4 * packets, _mm_setzero_ps());
      for (Index c0 = 0; c0 < columns; c0 += 8) {
        const __m256 r0 = _mm256_load_ps(sums[0] + c0), r1 = _mm256_load_ps(sums[1] + c0);
        const __m256 r2 = _mm256_load_ps(sums[2] + c0), r3 = _mm256_load_ps(sums[3] + c0);
        const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
        // Column q and q + 4 of the four rows in the halves of block[q].
        const __m256 block[4] = {_mm256_shuffle_ps(t0, t2, 0x44), _mm256_shuffle_ps(t0, t2, 0xee),
                                 _mm256_shuffle_ps(t1, t3, 0x44), _mm256_shuffle_ps(t1, t3, 0xee)};
        const Index left = columns - c0;
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q) {
          if (q >= left) break;
          const __m128 packet =
              q < 4 ? _mm256_castps256_ps128(block[q % 4]) : _mm256_extractf128_ps(block[q % 4], 1);
          float* const at = w + (c0 + q) * stride;
          _mm_storeu_ps(at, first_panel ? packet : _mm_add_ps(_mm_loadu_ps(at), packet));
        }
      }
    } else {
      if (first_panel)
        for (Index q = 0; q < columns; ++q) w[q * stride] = sums[0][q];
      else
        for (Index q = 0; q < columns; ++q) w[q * stride] = w[q * stride] + sums[0][q];
    }
  }
}

/// For depth modulo 4 = s, the masks that keep a term in the half of sum s of the pair
/// (0, 1) and of the pair (2, 3) and clear it (to +0) elsewhere.
alignas(32) constexpr std::int32_t kTailSlotMasks[4][16] = {
    {-1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1}};

/// Column j of out's rows of a block of d rows (B_b at `a`, column stride `stride`) from the
/// terms of row j of J on 256-bit vectors, in one walk over them: the rows in H blocks of 8 in
/// depth order; with `Four` the block of 4 after them, its terms at depth below split_of_2 in two
/// partial sums by depth modulo 2; with `Tail` the last rows, as the packet ending at d, below
/// split_of_4 in four partial sums by depth modulo 4 — the sums of `group_sums<1, …>`,
/// `group_sums<2, 1>` and `group_sums<4, 1>`. The last rows are stored first: the packets of the
/// other kinds overlap theirs and store the rows they share again, with their own sums.
template <int H, bool Four, bool Tail>
[[gnu::target("avx2"), gnu::always_inline]] inline void wide_block_column_sums(
    const PanelEntries& entries, const PanelTerms& terms, const float* a, Index stride, Index d,
    std::uint64_t split_of_2, std::uint64_t split_of_4, float* column) {
  static_assert(H >= 0 && H <= 4 && H + Four + Tail > 0);
  __m256 eights[H > 0 ? H : 1];
#pragma GCC unroll 4
  for (int h = 0; h < H; ++h) eights[h] = _mm256_setzero_ps();
  __m128 four[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
  // The last rows' partial sums by depth modulo 4, two to a register (0 and 1, 2 and 3 in
  // its halves): a term is added to its own through a mask, +0 to the others, which leaves
  // them as they are (each starts at +0, so none is ever −0).
  __m256 tail01 = _mm256_setzero_ps();
  __m256 tail23 = _mm256_setzero_ps();
  __m128 tail = _mm_setzero_ps();
  constexpr auto add = add_term_packets<H, Four, Tail>;
  constexpr auto add_rows = add_term_packets<H, Four, false>;
  const float* const tail_a = a + d - 4;
  const std::uint64_t* const columns = entries.columns;
  const float* const values = entries.values;
  const std::uint64_t first = entries.first;
  std::uint64_t e = terms.begin;
  const auto add_tail = [&](float value, const float* y,
                            std::uint64_t k) __attribute__((target("avx2"), always_inline)) {
    if constexpr (Tail) {
      const __m256 term = _mm256_mul_ps(_mm256_set1_ps(value), _mm256_broadcast_ps(reinterpret_cast<const __m128*>(y)));
      const float* const slot = reinterpret_cast<const float*>(kTailSlotMasks[k % 4]);
      tail01 = _mm256_add_ps(tail01, _mm256_and_ps(term, _mm256_load_ps(slot)));
      tail23 = _mm256_add_ps(tail23, _mm256_and_ps(term, _mm256_load_ps(slot + 8)));
    }
  };
  // Both kinds in partial sums (split_of_2 ≤ split_of_4), then the last rows alone, then none.
  const auto add_split = [&](std::uint64_t at, std::uint64_t k) __attribute__((target("avx2"), always_inline)) {
    const Index offset = stride * static_cast<Index>(k);
    add_rows(values[at], a + offset, nullptr, eights, four[k % 2], tail);
    add_tail(values[at], tail_a + offset, k);
  };
  // Two terms a pass: the columns ascend, so the second below split_of_2 puts both there.
  for (; e + 1 < terms.end; e += 2) {
    const std::uint64_t k1 = columns[e + 1] - first;
    if (k1 >= split_of_2) break;
    add_split(e, columns[e] - first);
    add_split(e + 1, k1);
  }
  for (; e < terms.end && columns[e] - first < split_of_2; ++e) add_split(e, columns[e] - first);
  four[0] = _mm_add_ps(four[0], four[1]);
  for (; e < terms.end && columns[e] - first < split_of_4; ++e) {
    const std::uint64_t k = columns[e] - first;
    const Index offset = stride * static_cast<Index>(k);
    add_rows(values[e], a + offset, nullptr, eights, four[0], tail);
    add_tail(values[e], tail_a + offset, k);
  }
  if constexpr (Tail) {
    const __m128 sum01 = _mm_add_ps(_mm256_castps256_ps128(tail01), _mm256_extractf128_ps(tail01, 1));
    const __m128 sum23 = _mm_add_ps(_mm256_castps256_ps128(tail23), _mm256_extractf128_ps(tail23, 1));
    tail = _mm_add_ps(sum01, sum23);
  }
  for (; e < terms.end; ++e) {
    const Index offset = stride * static_cast<Index>(columns[e] - first);
    add(values[e], a + offset, tail_a + offset, eights, four[0], tail);
  }
  if constexpr (Tail) _mm_storeu_ps(column + d - 4, tail);
  if constexpr (Four) _mm_storeu_ps(column + 8 * H, four[0]);
#pragma GCC unroll 4
  for (int h = 0; h < H; ++h) _mm256_storeu_ps(column + 8 * h, eights[h]);
}

/// `wide_block_column_sums` for every column of out's rows first … first + d − 1 (a block of B,
/// at `a`), each from the terms of its row of J inside the block: the columns below `grouped`
/// with the block's splits, the rest in depth order (splits of 0). Every column of J is below n,
/// so a block starting at 0 or ending at n bounds its side of a row without a search.
template <int H, bool Four, bool Tail>
[[gnu::target("avx2")]] void wide_block_columns(const algebra_sparse::csm::CsrMatrixView<float>& J, Index first,
                                                Index n, const float* a, Index stride, Index d, Index grouped,
                                                std::uint64_t split_of_2, std::uint64_t split_of_4,
                                                DMatrixViewMut<float> out) {
  const std::uint64_t* const offsets = J.row_offsets.data();
  const std::uint64_t* const indices = J.col_indices.data();
  const PanelEntries entries{indices, J.values.data(), static_cast<std::uint64_t>(first)};
  const auto cols = static_cast<Index>(J.nrows());
  for (Index j = 0; j < cols; ++j) {
    const std::uint64_t* begin = indices + offsets[j];
    const std::uint64_t* end = indices + offsets[j + 1];
    const std::uint64_t* from = first == 0 ? begin : std::lower_bound(begin, end, static_cast<std::uint64_t>(first));
    const std::uint64_t* to = first + d == n ? end : std::lower_bound(from, end, static_cast<std::uint64_t>(first + d));
    const PanelTerms terms{static_cast<std::uint64_t>(from - indices), static_cast<std::uint64_t>(to - indices)};
    const bool in_group = j < grouped;
    wide_block_column_sums<H, Four, Tail>(entries, terms, a, stride, d, in_group ? split_of_2 : 0,
                                          in_group ? split_of_4 : 0, out.data() + first + j * out.outerStride());
  }
}

using WideBlockColumns = void (*)(const algebra_sparse::csm::CsrMatrixView<float>&, Index, Index, const float*, Index,
                                  Index, Index, std::uint64_t, std::uint64_t, DMatrixViewMut<float>);

template <int H, bool Four, bool Tail>
constexpr WideBlockColumns block_columns_entry() {
  if constexpr (H == 0 && !Four && !Tail)
    return nullptr;
  else
    return &wide_block_columns<H, Four, Tail>;
}

template <int... H>
constexpr std::array<std::array<std::array<WideBlockColumns, 2>, 2>, sizeof...(H)> block_columns_table(
    std::integer_sequence<int, H...>) {
  return {{{{{block_columns_entry<H, false, false>(), block_columns_entry<H, false, true>()},
             {block_columns_entry<H, true, false>(), block_columns_entry<H, true, true>()}}}...}};
}

/// `wide_block_columns` by its blocks of 8 (0 to 4), whether a block of 4 follows them and
/// whether last rows do.
constexpr auto kWideBlockColumns = block_columns_table(std::make_integer_sequence<int, 5>{});

/// Whether every entry of m is finite: x − x is +0 for a finite x and NaN for any other, and
/// these are summed a column's packets at a time into four sums of their own (a sum of zeros
/// neither rounds nor overflows, and four sums do not wait on one another), the packet ending
/// at a column's end taking the rows past its last full packet (m has at least 4 rows).
bool all_finite(DMatrixView<float> m) {
  using Eigen::internal::ploadu;
  using Eigen::internal::psub;
  const Index rows = m.rows();
  const Packet4f zero = Eigen::internal::pset1<Packet4f>(0.0f);
  Packet4f s0 = zero, s1 = zero, s2 = zero, s3 = zero;
  const auto add = [](Packet4f& sum, const float* at) {
    const Packet4f x = ploadu<Packet4f>(at);
    sum = padd(sum, psub(x, x));
  };
  for (Index c = 0; c < m.cols(); ++c) {
    const float* column = m.data() + c * m.outerStride();
    Index r = 0;
    for (; r + 16 <= rows; r += 16) {
      add(s0, column + r);
      add(s1, column + r + 4);
      add(s2, column + r + 8);
      add(s3, column + r + 12);
    }
    if (r + 4 <= rows) add(s0, column + r), r += 4;
    if (r + 4 <= rows) add(s1, column + r), r += 4;
    if (r + 4 <= rows) add(s2, column + r), r += 4;
    if (r < rows) add(s3, column + rows - 4);
  }
  return Eigen::internal::predux(padd(padd(s0, s1), padd(s2, s3))) == 0.0f;
}

/// `all_finite` for `count` ≥ 8 contiguous entries on 256-bit vectors (AVX2): x·0 is ±0 for a
/// finite x and NaN for any other, summed eight entries at a time into four sums of their own
/// (a sum of zeros neither rounds nor overflows), the last packet ending at the last entry.
[[gnu::target("avx2")]] bool wide_all_finite(const float* values, std::size_t count) {
  const __m256 zero = _mm256_setzero_ps();
  __m256 s0 = zero, s1 = zero, s2 = zero, s3 = zero;
  std::size_t e = 0;
  for (; e + 32 <= count; e += 32) {
    s0 = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_loadu_ps(values + e), zero));
    s1 = _mm256_add_ps(s1, _mm256_mul_ps(_mm256_loadu_ps(values + e + 8), zero));
    s2 = _mm256_add_ps(s2, _mm256_mul_ps(_mm256_loadu_ps(values + e + 16), zero));
    s3 = _mm256_add_ps(s3, _mm256_mul_ps(_mm256_loadu_ps(values + e + 24), zero));
  }
  for (; e + 8 <= count; e += 8) s0 = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_loadu_ps(values + e), zero));
  if (e < count) s1 = _mm256_add_ps(s1, _mm256_mul_ps(_mm256_loadu_ps(values + count - 8), zero));
  const __m256 sum = _mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3));
  return _mm256_movemask_ps(_mm256_cmp_ps(sum, zero, _CMP_EQ_OQ)) == 0xff;
}

/// dst = srcᵀ by blocks of 4 × 4 in packets, then the edges entry by entry, and zero rows
/// past src's columns; whether every entry is finite (a sum of finite entries may overflow:
/// that only turns the product down). The edges are summed in four sums of their own, so
/// that their additions do not wait on one another.
bool transpose_finite(DMatrixView<float> src, DMatrixViewMut<float> dst) {
  using Eigen::internal::ploadu;
  using Eigen::internal::pstoreu;
  const Index rows4 = src.rows() / 4 * 4;
  const Index cols4 = src.cols() / 4 * 4;
  const Index from = src.outerStride();
  const Index to = dst.outerStride();
  Packet4f total = Eigen::internal::pset1<Packet4f>(0.0f);
  float e0 = 0.0f, e1 = 0.0f, e2 = 0.0f, e3 = 0.0f;
  for (Index j = 0; j < cols4; j += 4) {
    for (Index k = 0; k < rows4; k += 4) {
      const float* in = src.data() + k + j * from;
      Packet4f c0 = ploadu<Packet4f>(in), c1 = ploadu<Packet4f>(in + from);
      Packet4f c2 = ploadu<Packet4f>(in + 2 * from), c3 = ploadu<Packet4f>(in + 3 * from);
      total = padd(total, padd(padd(c0, c1), padd(c2, c3)));
      _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
      float* out = dst.data() + j + k * to;
      pstoreu(out, c0);
      pstoreu(out + to, c1);
      pstoreu(out + 2 * to, c2);
      pstoreu(out + 3 * to, c3);
    }
    for (Index k = rows4; k < src.rows(); ++k) {
      e0 += dst(j, k) = src(k, j);
      e1 += dst(j + 1, k) = src(k, j + 1);
      e2 += dst(j + 2, k) = src(k, j + 2);
      e3 += dst(j + 3, k) = src(k, j + 3);
    }
  }
  for (Index j = cols4; j < src.cols(); ++j) {
    Index k = 0;
    for (; k < rows4; k += 4) {
      e0 += dst(j, k) = src(k, j);
      e1 += dst(j, k + 1) = src(k + 1, j);
      e2 += dst(j, k + 2) = src(k + 2, j);
      e3 += dst(j, k + 3) = src(k + 3, j);
    }
    for (; k < src.rows(); ++k) e0 += dst(j, k) = src(k, j);
  }
  for (Index j = src.cols(); j < dst.rows(); ++j)
    for (Index k = 0; k < src.rows(); ++k) dst(j, k) = 0.0f;
  return std::isfinite(Eigen::internal::predux(total) + ((e0 + e1) + (e2 + e3)));
}

/// (c[0] + c[1]) + (c[2] + c[3]) + ((c[4] + c[5]) + (c[6] + c[7])).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 sum_of_8(const __m256* c) {
  return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(c[0], c[1]), _mm256_add_ps(c[2], c[3])),
                       _mm256_add_ps(_mm256_add_ps(c[4], c[5]), _mm256_add_ps(c[6], c[7])));
}

/// `transpose_finite` on 256-bit vectors (AVX2) for src of at least 8 rows and 8 columns: by
/// blocks of 8 × 8 transposed in registers, the last block of rows ending at src's last row
/// (overlapping the one before it, whose entries it writes again), the columns past the last
/// block of eight in one block more with zeros for the columns past src's (8 wide when dst has
/// 8 rows more, else 4); the blocks' entries are summed as they are loaded (an entry of two
/// blocks twice, which changes only whether a sum of finite entries overflows).
[[gnu::target("avx2")]] bool wide_transpose_finite(DMatrixView<float> src, DMatrixViewMut<float> dst) {
  const Index rows = src.rows();
  const Index cols = src.cols();
  const Index from = src.outerStride();
  const Index to = dst.outerStride();
  const Index full = cols / 8 * 8;
  __m256 total = _mm256_setzero_ps();
  for (Index j = 0; j < full; j += 8) {
    for (Index k = 0; k < rows; k += 8) {
      const Index k0 = std::min(k, rows - 8);
      const float* in = src.data() + k0 + j * from;
      __m256 c[8];
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) c[q] = _mm256_loadu_ps(in + q * from);
      total = _mm256_add_ps(total, sum_of_8(c));
      transpose_8x8(c);
      float* out = dst.data() + j + k0 * to;
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) _mm256_storeu_ps(out + q * to, c[q]);
    }
  }
  const Index rest = cols - full;
  if (rest > 0) {
    for (Index k = 0; k < rows; k += 8) {
      const Index k0 = std::min(k, rows - 8);
      const float* in = src.data() + k0 + full * from;
      __m256 c[8];
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) c[q] = q < rest ? _mm256_loadu_ps(in + q * from) : _mm256_setzero_ps();
      total = _mm256_add_ps(total, sum_of_8(c));
      float* out = dst.data() + full + k0 * to;
      if (rest > 4) {
        transpose_8x8(c);
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q) _mm256_storeu_ps(out + q * to, c[q]);
        continue;
      }
      // Four columns: row q of the block in the low half of packet q % 4 (q < 4), in its high half after.
      const __m256 t0 = _mm256_unpacklo_ps(c[0], c[1]), t1 = _mm256_unpackhi_ps(c[0], c[1]);
      const __m256 t2 = _mm256_unpacklo_ps(c[2], c[3]), t3 = _mm256_unpackhi_ps(c[2], c[3]);
      const __m256 u[4] = {_mm256_shuffle_ps(t0, t2, 0x44), _mm256_shuffle_ps(t0, t2, 0xee),
                           _mm256_shuffle_ps(t1, t3, 0x44), _mm256_shuffle_ps(t1, t3, 0xee)};
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q) {
        _mm_storeu_ps(out + q * to, _mm256_castps256_ps128(u[q]));
        _mm_storeu_ps(out + (q + 4) * to, _mm256_extractf128_ps(u[q], 1));
      }
    }
  }
  const __m128 half = _mm_add_ps(_mm256_castps256_ps128(total), _mm256_extractf128_ps(total, 1));
  return std::isfinite(Eigen::internal::predux(half));
}

DMatrixView<float> as_view(DMatrixViewMut<float> m) {
  return {m.data(), m.rows(), m.cols(), Eigen::OuterStride<>(m.outerStride())};
}

}  // namespace

namespace {

/// The one pass over J's entries behind `KernelOrderRows::of` and `of_expanding`: faults
/// "Matrix index out of bounds." when a row range leaves the entry arrays or a column is not
/// below J.num_cols(), calls visit(row, column, value) for every checked entry in stored
/// order, and returns whether every row's columns ascend strictly and the stored values'
/// sum is finite.
template <class Visit>
bool check_rows(const algebra_sparse::csm::CsrMatrixView<float>& J, Visit&& visit) {
  if (J.nrows() == 0) return true;
  const std::uint64_t depth = J.num_cols();
  const std::uint64_t* offsets = J.row_offsets.data();
  const std::uint64_t* columns = J.col_indices.data();
  const float* values = J.values.data();
  std::uint64_t begin = offsets[0];
  bool ascending = true;
  for (std::uint64_t r = 0; r < J.nrows(); ++r) {
    const std::uint64_t end = offsets[r + 1];
    if (end < begin || end > J.col_indices.size() || end > J.values.size())
      tarven_utils::fault("Matrix index out of bounds.");
    std::uint64_t next = 0;  // the smallest column that keeps the row ascending
    for (std::uint64_t e = begin; e < end; ++e) {
      const std::uint64_t column = columns[e];
      if (column >= depth) tarven_utils::fault("Matrix index out of bounds.");
      ascending &= column >= next;
      next = column + 1;
      visit(r, column, values[e]);
    }
    begin = end;
  }
  const Eigen::Map<const Eigen::VectorXf> stored(values + offsets[0], static_cast<Index>(begin - offsets[0]));
  return ascending && std::isfinite(stored.sum());
}

/// `check_rows` without a visit, the entries read four at a time in 256-bit vectors (the
/// same faults, of one message, and the same answer). The row ranges come first, so that
/// the entries from the first row's start to the last row's end all lie in the arrays; a
/// row is ascending when every column after its first is above the one before it, so the
/// rows are when the columns not above the one before them are exactly those that start a
/// row after the first entry: each non-empty row starts at its own entry. Unsigned columns
/// are compared as signed ones with the sign bit flipped.
[[gnu::target("avx2")]] bool wide_check_rows(const algebra_sparse::csm::CsrMatrixView<float>& J) {
  if (J.nrows() == 0) return true;
  const std::uint64_t depth = J.num_cols();
  const std::uint64_t* offsets = J.row_offsets.data();
  const std::uint64_t* columns = J.col_indices.data();
  const std::uint64_t first = offsets[0];
  const std::uint64_t rows = J.nrows();
  const std::uint64_t size = std::min(J.col_indices.size(), J.values.size());
  const __m256i flip = _mm256_set1_epi64x(std::numeric_limits<std::int64_t>::min());
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i first_flipped = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<std::int64_t>(first)), flip);
  const __m256i size_flipped = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<std::int64_t>(size)), flip);
  // Four rows at a time; a row's start columns are gathered only where its range is
  // non-empty and inside the arrays, so no lane reads outside them before the fault.
  __m256i bad_range = _mm256_setzero_si256();
  __m256i starts = _mm256_setzero_si256();  // per lane, minus the count of rows starting not above
  const auto* column_words = reinterpret_cast<const long long*>(columns);
  std::uint64_t r = 0;
  for (; r + 4 <= rows; r += 4) {
    const __m256i start = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + r));
    const __m256i begin_flipped = _mm256_xor_si256(start, flip);
    const __m256i end_flipped =
        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + r + 1)), flip);
    const __m256i past = _mm256_cmpgt_epi64(end_flipped, size_flipped);
    bad_range = _mm256_or_si256(bad_range, _mm256_or_si256(_mm256_cmpgt_epi64(begin_flipped, end_flipped), past));
    const __m256i counted = _mm256_andnot_si256(
        past, _mm256_and_si256(_mm256_cmpgt_epi64(end_flipped, begin_flipped),
                               _mm256_cmpgt_epi64(begin_flipped, first_flipped)));
    const __m256i at = _mm256_mask_i64gather_epi64(_mm256_setzero_si256(), column_words, start, counted, 8);
    const __m256i before = _mm256_mask_i64gather_epi64(_mm256_setzero_si256(), column_words,
                                                       _mm256_sub_epi64(start, one), counted, 8);
    const __m256i above = _mm256_cmpgt_epi64(_mm256_xor_si256(at, flip), _mm256_xor_si256(before, flip));
    starts = _mm256_add_epi64(starts, _mm256_andnot_si256(above, counted));
  }
  if (!_mm256_testz_si256(bad_range, bad_range)) tarven_utils::fault("Matrix index out of bounds.");
  alignas(32) std::int64_t start_lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(start_lanes), starts);
  // rows (after the first entry) starting at a column not above the one before
  std::uint64_t starts_not_above =
      0 - static_cast<std::uint64_t>((start_lanes[0] + start_lanes[1]) + (start_lanes[2] + start_lanes[3]));
  std::uint64_t begin = offsets[r];
  for (; r < rows; ++r) {
    const std::uint64_t end = offsets[r + 1];
    if (end < begin || end > size) tarven_utils::fault("Matrix index out of bounds.");
    if (end > begin && begin > first) starts_not_above += columns[begin] <= columns[begin - 1];
    begin = end;
  }
  const std::uint64_t last = begin;
  if (last == first) return true;
  if (depth == 0) tarven_utils::fault("Matrix index out of bounds.");
  const __m256i largest = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<std::int64_t>(depth - 1)), flip);
  __m256i outside = _mm256_setzero_si256();
  __m256i above = _mm256_setzero_si256();  // per lane, minus the count of columns above the one before
  std::uint64_t e = first + 1;
  for (; e + 4 <= last; e += 4) {
    const __m256i column = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + e)), flip);
    const __m256i before =
        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + e - 1)), flip);
    outside = _mm256_or_si256(outside, _mm256_cmpgt_epi64(column, largest));
    above = _mm256_add_epi64(above, _mm256_cmpgt_epi64(column, before));
  }
  bool out_of_range = columns[first] >= depth || !_mm256_testz_si256(outside, outside);
  alignas(32) std::int64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), above);
  std::uint64_t not_above = (e - first - 1) + static_cast<std::uint64_t>((lanes[0] + lanes[1]) + (lanes[2] + lanes[3]));
  for (; e < last; ++e) {
    out_of_range |= columns[e] >= depth;
    not_above += columns[e] <= columns[e - 1];
  }
  if (out_of_range) tarven_utils::fault("Matrix index out of bounds.");
  const Eigen::Map<const Eigen::VectorXf> stored(J.values.data() + first, static_cast<Index>(last - first));
  return not_above == starts_not_above && std::isfinite(stored.sum());
}

}  // namespace

std::optional<KernelOrderRows> KernelOrderRows::of(const algebra_sparse::csm::CsrMatrixView<float>& J, bool wide) {
  if (!(wide ? wide_check_rows(J) : check_rows(J, [](std::uint64_t, std::uint64_t, float) {}))) return std::nullopt;
  return KernelOrderRows(J);
}

std::optional<KernelOrderRows> KernelOrderRows::of_expanding(const algebra_sparse::csm::CsrMatrixView<float>& J,
                                                             DMatrixViewMut<float> dense,
                                                             DMatrixViewMut<float> transpose) {
  check_eq(static_cast<std::uint64_t>(dense.rows()), J.nrows());
  check_eq(static_cast<std::uint64_t>(dense.cols()), J.num_cols());
  check_eq(static_cast<std::uint64_t>(transpose.rows()), J.num_cols());
  check_eq(static_cast<std::uint64_t>(transpose.cols()), J.nrows());
  float* const to_dense = dense.data();
  float* const to_transpose = transpose.data();
  const auto dense_stride = static_cast<std::uint64_t>(dense.outerStride());
  const auto transpose_stride = static_cast<std::uint64_t>(transpose.outerStride());
  if (!check_rows(J, [&](std::uint64_t r, std::uint64_t column, float value) {
        to_dense[r + column * dense_stride] = value;
        to_transpose[column + r * transpose_stride] = value;
      }))
    return std::nullopt;
  return KernelOrderRows(J);
}

bool uses_blocked_kernel(Index rows, Index depth, Index cols) {
  return depth > 0 && rows > 1 && cols > 1 && depth + rows + cols >= EIGEN_GEMM_TO_COEFFBASED_THRESHOLD;
}

Index kernel_order_scratch_rows(Index cols) { return (cols + 3) / 4 * 4; }

bool kernel_order_product(const KernelOrderRows& rows_of_J, DMatrixView<float> Y, DMatrixViewMut<float> W,
                          DMatrixViewMut<float> scratch, bool wide) {
  const algebra_sparse::csm::CsrMatrixView<float>& J = rows_of_J.rows();
  const auto rows = static_cast<Index>(J.nrows());
  const auto depth = static_cast<Index>(J.num_cols());
  const Index cols = Y.cols();
  check_eq(static_cast<std::uint64_t>(Y.rows()), J.num_cols());
  check_eq(static_cast<std::uint64_t>(W.rows()), J.nrows());
  check_eq(static_cast<std::uint64_t>(W.cols()), static_cast<std::uint64_t>(cols));
  check_eq(static_cast<std::uint64_t>(scratch.rows()), static_cast<std::uint64_t>(kernel_order_scratch_rows(cols)));
  check_eq(static_cast<std::uint64_t>(scratch.cols()), J.num_cols());
  // Yᵀ: its rows hold the packets of four columns the kernel multiplies.
  DMatrixViewMut<float> Yt = scratch;
  const bool wide_transpose = wide && Y.rows() >= 8 && cols >= 8;
  if (!uses_blocked_kernel(rows, depth, cols) ||
      !(wide_transpose ? wide_transpose_finite(Y, Yt) : transpose_finite(Y, Yt)))
    return false;

  // Eigen's blocking of the product: panels of mc rows, kc depths and nc columns, each
  // panel's rows in register blocks of 8, then one of 4, then single rows.
  Index kc = depth, mc = rows, nc = cols;
  Eigen::internal::computeProductBlockingSizes<float, float, 1>(kc, mc, nc, Index{1});
  mc = std::min(rows, mc);
  nc = std::min(cols, nc);
  for (Index i2 = 0; i2 < rows; i2 += mc) {
    const Index panel_rows = std::min(mc, rows - i2);
    const Index blocks_of_8 = i2 + panel_rows / 8 * 8;
    const Index block_of_4 = blocks_of_8 + (panel_rows % 8) / 4 * 4;
    for (Index k2 = 0; k2 < depth; k2 += kc) {
      const auto panel_depth = static_cast<std::uint64_t>(std::min(kc, depth - k2));
      const auto first = static_cast<std::uint64_t>(k2);
      const PanelEntries entries{J.col_indices.data(), J.values.data(), first};
      for (Index j2 = 0; j2 < cols; j2 += nc) {
        const Index panel_cols = std::min(nc, cols - j2);
        // A row's terms in the panel: its whole row when the panel spans the depth.
        const auto terms_of = [&](Index i) __attribute__((always_inline)) {
          const std::uint64_t begin = J.row_offsets[static_cast<std::size_t>(i)];
          const std::uint64_t end = J.row_offsets[static_cast<std::size_t>(i) + 1];
          const std::uint64_t* const columns = entries.columns;
          const std::uint64_t from =
              k2 == 0 ? begin
                      : static_cast<std::uint64_t>(std::lower_bound(columns + begin, columns + end, first) - columns);
          const std::uint64_t to =
              k2 + kc >= depth ? end
                               : static_cast<std::uint64_t>(
                                     std::lower_bound(columns + from, columns + end, first + panel_depth) - columns);
          return PanelTerms{from, to};
        };
        const DMatrixView<float> Y_t = as_view(Yt);
        Index i = i2;
        for (; i < blocks_of_8; i += 8) {
          if (wide) {
            const PanelTerms terms[8] = {terms_of(i),     terms_of(i + 1), terms_of(i + 2), terms_of(i + 3),
                                         terms_of(i + 4), terms_of(i + 5), terms_of(i + 6), terms_of(i + 7)};
            for (Index c = j2; c < j2 + panel_cols; c += 64) {
              const Index columns = std::min<Index>(64, j2 + panel_cols - c);
              kWideRowsOf8[static_cast<std::size_t>((columns + 3) / 4)](entries, terms, Y_t, i, c, columns, k2 == 0, W);
            }
            continue;
          }
          for (const Index h : {i, i + 4}) {
            const PanelTerms terms[4] = {terms_of(h), terms_of(h + 1), terms_of(h + 2), terms_of(h + 3)};
            rows_panel<1, 4>(entries, terms, 0, Y_t, h, j2, panel_cols, k2 == 0, W);
          }
        }
        for (; i < block_of_4; i += 4) {
          const PanelTerms terms[4] = {terms_of(i), terms_of(i + 1), terms_of(i + 2), terms_of(i + 3)};
          const std::uint64_t split = panel_depth & ~std::uint64_t{7};
          if (wide)
            wide_split_rows<2, 4>(entries, terms, split, Y_t, i, j2, panel_cols, k2 == 0, W);
          else
            rows_panel<2, 4>(entries, terms, split, Y_t, i, j2, panel_cols, k2 == 0, W);
        }
        for (; i < i2 + panel_rows; ++i) {
          const PanelTerms terms = terms_of(i);
          const std::uint64_t split = panel_depth & ~std::uint64_t{3};
          if (wide)
            wide_split_rows<4, 1>(entries, &terms, split, Y_t, i, j2, panel_cols, k2 == 0, W);
          else
            rows_panel<4, 1>(entries, &terms, split, Y_t, i, j2, panel_cols, k2 == 0, W);
        }
      }
    }
  }
  return true;
}

bool kernel_order_block_times_transpose(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& blocks,
                                        const KernelOrderRows& rows_of_J, DMatrixViewMut<float> out, bool wide) {
  const algebra_sparse::csm::CsrMatrixView<float>& J = rows_of_J.rows();
  const auto n = static_cast<Index>(blocks.nrows());
  const auto cols = static_cast<Index>(J.nrows());
  check_eq(static_cast<std::uint64_t>(out.rows()), blocks.nrows());
  check_eq(static_cast<std::uint64_t>(out.cols()), J.nrows());
  // Every block d × d in the kernel with the depth whole, panel edges on register blocks
  // (then the kinds of rows and columns are those of the whole product), d ≥ 4 (the last
  // rows are summed in a packet ending at the block's end), and finite.
  std::uint64_t covered = 0;
  for (std::uint64_t b = 0; b < blocks.num_blocks(); ++b) {
    if (blocks.block_row_offsets[b] != covered) return false;
    const DMatrixView<float> A = blocks.view_block(b);
    const Index d = A.rows();
    Index kc = d, mc = d, nc = cols;
    Eigen::internal::computeProductBlockingSizes<float, float, 1>(kc, mc, nc, Index{1});
    if (blocks.block_row_offsets[b + 1] != covered + static_cast<std::uint64_t>(d) || d < 4 ||
        !uses_blocked_kernel(d, d, cols) || kc < d || (mc < d && mc % 8 != 0) || (nc < cols && nc % 4 != 0) ||
        !(wide ? wide_all_finite(A.data(), static_cast<std::size_t>(d * d)) : all_finite(A)))
      return false;
    covered = blocks.block_row_offsets[b + 1];
  }
  if (static_cast<Index>(covered) != n || J.num_cols() != blocks.nrows()) return false;

  const Index grouped = cols / 4 * 4;
  for (std::uint64_t b = 0; b < blocks.num_blocks(); ++b) {
    const DMatrixView<float> A = blocks.view_block(b);
    const Index d = A.rows();
    const auto first = static_cast<Index>(blocks.block_row_offsets[b]);
    const Index blocks_of_8 = d / 8 * 8;
    const Index block_of_4 = blocks_of_8 + (d % 8) / 4 * 4;
    const auto split_of_4 = static_cast<std::uint64_t>(d) & ~std::uint64_t{3};
    const auto split_of_2 = static_cast<std::uint64_t>(d) & ~std::uint64_t{7};
    // With up to 32 rows in blocks of 8, every kind of rows of a column in one walk.
    if (wide && blocks_of_8 <= 32) {
      kWideBlockColumns[static_cast<std::size_t>(blocks_of_8 / 8)][block_of_4 > blocks_of_8][d > block_of_4](
          J, first, n, A.data(), A.outerStride(), d, grouped, split_of_2, split_of_4, out);
      continue;
    }
    const PanelEntries entries{J.col_indices.data(), J.values.data(), static_cast<std::uint64_t>(first)};
    for (Index j = 0; j < cols; ++j) {
      // Column j of out's block rows: Σ_k A(r, k)·J(j, first + k) over row j's entries in the block.
      const std::uint64_t* begin = J.col_indices.data() + J.row_offsets[static_cast<std::size_t>(j)];
      const std::uint64_t* end = J.col_indices.data() + J.row_offsets[static_cast<std::size_t>(j) + 1];
      // Every column is below n, so a block starting at 0 or ending at n bounds its side of
      // the row without a search.
      const auto bound = [&](const std::uint64_t* start, Index column) {
        return std::lower_bound(start, end, static_cast<std::uint64_t>(column));
      };
      const std::uint64_t* from = first == 0 ? begin : bound(begin, first);
      const std::uint64_t* to = first + d == n ? end : bound(from, first + d);
      const PanelTerms terms{static_cast<std::uint64_t>(from - entries.columns),
                             static_cast<std::uint64_t>(to - entries.columns)};
      const bool in_group = j < grouped;
      float* column = &out(first, j);
      // Sums stored straight into the column, the last rows first: they are summed in the
      // packet of the block's last four rows, and the rows before them in it are stored
      // again, with their own sums, by the blocks above.
      if (d > block_of_4) {
        if (in_group)
          group_sums<4, 1>(entries, terms, A.data() + d - 4, A.outerStride(), split_of_4, column + d - 4);
        else
          group_sums<1, 1>(entries, terms, A.data() + d - 4, A.outerStride(), 0, column + d - 4);
      }
      if (block_of_4 > blocks_of_8) {
        if (in_group)
          group_sums<2, 1>(entries, terms, A.data() + blocks_of_8, A.outerStride(), split_of_2, column + blocks_of_8);
        else
          group_sums<1, 1>(entries, terms, A.data() + blocks_of_8, A.outerStride(), 0, column + blocks_of_8);
      }
      for (Index r = 0; r < blocks_of_8; r += 32) {
        const Index packets = std::min<Index>(8, (blocks_of_8 - r) / 4);
        some_group_sums<1>(static_cast<int>(packets), entries, terms, A.data() + r, A.outerStride(), 0, column + r,
                           wide);
      }
    }
  }
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
