#include "tarvensim_core/algorithm/impulse_method/solver/dense/kernel_order_product.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/dense/finite_transpose.hpp"
#include "algorithm/impulse_method/solver/dense/kernel_order_sums.hpp"
#include "algebra_sparse/diagonal.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace kernel_order {
namespace {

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
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void wide_block_column_sums(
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
                            std::uint64_t k) TARVEN_TARGET_AVX2 __attribute__((always_inline)) {
    if constexpr (Tail) {
      const __m256 term = _mm256_mul_ps(_mm256_set1_ps(value), _mm256_broadcast_ps(reinterpret_cast<const __m128*>(y)));
      const float* const slot = reinterpret_cast<const float*>(kTailSlotMasks[k % 4]);
      tail01 = _mm256_add_ps(tail01, _mm256_and_ps(term, _mm256_load_ps(slot)));
      tail23 = _mm256_add_ps(tail23, _mm256_and_ps(term, _mm256_load_ps(slot + 8)));
    }
  };
  // Both kinds in partial sums (split_of_2 ≤ split_of_4), then the last rows alone, then none.
  const auto add_split = [&](std::uint64_t at, std::uint64_t k) TARVEN_TARGET_AVX2 __attribute__((always_inline)) {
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
TARVEN_TARGET_AVX2 void wide_block_columns(const algebra_sparse::csm::CsrMatrixView<float>& J, Index first,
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

}  // namespace
}  // namespace kernel_order

bool kernel_order_block_times_transpose(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& blocks,
                                        const KernelOrderRows& rows_of_J, algebra_sparse::DMatrixViewMut<float> out,
                                        bool wide) {
  using namespace kernel_order;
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
