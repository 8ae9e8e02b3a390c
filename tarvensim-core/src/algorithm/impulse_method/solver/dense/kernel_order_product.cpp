#include "tarvensim_core/algorithm/impulse_method/solver/dense/kernel_order_product.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/dense/finite_transpose.hpp"
#include "algorithm/impulse_method/solver/dense/kernel_order_sums.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace kernel_order {
namespace {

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

/// One row's packets over 4·(2H + Half) columns from `at` on 256-bit vectors, `group_sums<1,
/// 2H + Half>` on one register block of 8 rows: Σ J(i, k)·Y(k, j .. j + 7) over the terms in
/// depth order from +0, H packets of eight, then with `Half` one of four.
template <int H, bool Half>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_row_sums(const PanelEntries& entries,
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
  const auto add_term = [&](std::uint64_t e) TARVEN_TARGET_AVX2 __attribute__((always_inline)) {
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
TARVEN_TARGET_AVX2 void wide_rows_of_8(const PanelEntries& entries, const PanelTerms* terms, DMatrixView<float> Yt,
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

/// One row's packets over 4·(2H + Half) columns from `at` and, with `Tail`, the packet of four
/// from `tail_at` on 256-bit vectors: the sums `group_sums<L, 2H + Half>` and `group_sums<1, 1>`
/// form for a row of a block of kind L (2: the block of 4, 4: a single row), in one walk over
/// its terms with every partial sum in a register of its own (the term's partial sum chosen
/// by a branch).
template <int L, int H, bool Half, bool Tail>
TARVEN_TARGET_AVX2 void wide_split_row_sums(const PanelEntries& entries, const PanelTerms& terms, const float* at,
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
  const auto add_split = [&](std::uint64_t at_entry, std::uint64_t k) TARVEN_TARGET_AVX2 __attribute__((always_inline)) {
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
TARVEN_TARGET_AVX2 void wide_split_rows(const PanelEntries& entries, const PanelTerms* terms, std::uint64_t split,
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

DMatrixView<float> as_view(DMatrixViewMut<float> m) {
  return {m.data(), m.rows(), m.cols(), Eigen::OuterStride<>(m.outerStride())};
}

}  // namespace
}  // namespace kernel_order

bool uses_blocked_kernel(Eigen::Index rows, Eigen::Index depth, Eigen::Index cols) {
  return depth > 0 && rows > 1 && cols > 1 && depth + rows + cols >= EIGEN_GEMM_TO_COEFFBASED_THRESHOLD;
}

Eigen::Index kernel_order_scratch_rows(Eigen::Index cols) { return (cols + 3) / 4 * 4; }

bool kernel_order_product(const KernelOrderRows& rows_of_J, algebra_sparse::DMatrixView<float> Y,
                          algebra_sparse::DMatrixViewMut<float> W, algebra_sparse::DMatrixViewMut<float> scratch,
                          bool wide) {
  using namespace kernel_order;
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

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense
