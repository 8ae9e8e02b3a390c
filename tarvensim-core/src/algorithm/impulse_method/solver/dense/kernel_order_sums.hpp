#pragma once

// The partial sums of Eigen's blocked matrix-multiply kernel, formed from a sparse row's
// stored terms (kernel_order_product.hpp says why skipping the others is exact): the
// panels' entries and terms, the sums of packets of four in baseline form, their 256-bit
// forms, and the 8 × 8 transpose their callers write W with.

#include <cstdint>

#include "algebra_sparse/dense.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order {

using algebra_sparse::DMatrixView;
using algebra_sparse::DMatrixViewMut;
using Eigen::Index;
using Eigen::internal::Packet4f;
using Eigen::internal::padd;
using Eigen::internal::pmul;
using Kernel = Eigen::internal::gebp_traits<float, float>;
template <int Packets>
using KernelOf = Eigen::internal::gebp_traits<float, float, false, false, Eigen::Architecture::Target, Packets>;

// The sums below are those of Eigen's kernel as built for x86-64: packets of four floats with
// no smaller packet, register blocks of 8 rows by 4 columns (2 packets × 4), a multiply and
// an add rounded apart (no fused multiply–add), one thread. Elsewhere they stay those sums,
// for the same bits on every processor, while Eigen's own kernel differs (on NEON: blocks of
// 12 rows, and fused multiply–adds).
#if defined(__x86_64__)
static_assert(Kernel::LhsProgress == 4 && Kernel::mr == 8 && Kernel::nr == 4);
static_assert(KernelOf<Eigen::internal::GEBPPacketHalf>::LhsProgress == 4 &&
              KernelOf<Eigen::internal::GEBPPacketQuarter>::LhsProgress == 4);
#endif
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
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void add_wide_term(float factor, const float* y, __m256* sums,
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
TARVEN_TARGET_AVX2 void wide_group_sums(const PanelEntries& entries, const PanelTerms& terms, const float* at,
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

/// The packets of one term, in `wide_split_row_sums` and `wide_block_column_sums`:
/// eights[h] += factor·y[8h .. 8h + 7] for h < H, with `Four` four += factor·y[8H .. 8H + 3],
/// with `Tail` tail += factor·tail_y[0 .. 3].
template <int H, bool Four, bool Tail>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void add_term_packets(float factor, const float* y,
                                                                        const float* tail_y, __m256* eights,
                                                                        __m128& four, __m128& tail) {
  const __m256 value = _mm256_set1_ps(factor);
#pragma GCC unroll 4
  for (int h = 0; h < H; ++h)
    eights[h] = _mm256_add_ps(eights[h], _mm256_mul_ps(value, _mm256_loadu_ps(y + 8 * h)));
  if constexpr (Four) four = _mm_add_ps(four, _mm_mul_ps(_mm256_castps256_ps128(value), _mm_loadu_ps(y + 8 * H)));
  if constexpr (Tail) tail = _mm_add_ps(tail, _mm_mul_ps(_mm256_castps256_ps128(value), _mm_loadu_ps(tail_y)));
}

/// c ← cᵀ for the 8 × 8 matrix whose row r is c[r] (lane q its entry (r, q)): pairs of rows
/// interleaved, then quadruples, then the halves exchanged.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void transpose_8x8(__m256* c) {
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

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order
