#include "tarvensim_core/algorithm/impulse_method/solver/common/side_by_side_block_inverses.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "algebra_sparse/factorization/pivot_floor.hpp"
#include "algebra_sparse/factorization/short_chain_steps.hpp"
#include "algorithm/impulse_method/check.hpp"
#include "algorithm/impulse_method/solver/common/least_pivot_share.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

constexpr std::uint64_t N = kGatheredBlockRows;

/// W floats, and W lane masks (all bits set or clear), of GCC's vector extension. Typedefs,
/// not alias declarations: GCC drops `vector_size` from an alias of a dependent type.
template <std::uint64_t W>
struct Lanes {
  typedef float Floats __attribute__((vector_size(W * sizeof(float))));
  typedef std::int32_t Masks __attribute__((vector_size(W * sizeof(std::int32_t))));
};

/// root ← the correctly rounded root of each lane of a, four lanes to an SSE2 (NEON)
/// instruction, which any target takes inline; `std::sqrt` lane by lane would test each for
/// `errno`. By reference: a wide packet passed or returned by value would change the
/// baseline form's ABI.
template <std::uint64_t W>
[[gnu::always_inline]] inline void lane_sqrt(const typename Lanes<W>::Floats& a, typename Lanes<W>::Floats& root) {
  std::array<float, W> lanes;
  std::memcpy(lanes.data(), &a, sizeof(a));
  for (std::uint64_t q = 0; q < W; q += 4) _mm_storeu_ps(lanes.data() + q, _mm_sqrt_ps(_mm_loadu_ps(lanes.data() + q)));
  std::memcpy(&root, lanes.data(), sizeof(root));
}

/// The blocks of one packet, lane j's block at blocks[j], inverted into their `inverse`; each
/// lane of `refused` is 0 where its block was inverted so (`invert_blocks_side_by_side`).
/// Lane by lane, the scalar steps of `minimum_pivots`, `factorize_short_chain`,
/// `lost_precision` and `invert_short_chain`; h[c][r] = entry (r, c), r ≥ c, as there.
template <std::uint64_t W>
[[gnu::always_inline]] inline void invert_packet(const std::array<GatheredBlockInverse*, W>& blocks,
                                                 typename Lanes<W>::Masks& refused) {
  using Floats = typename Lanes<W>::Floats;
  using Masks = typename Lanes<W>::Masks;
  Floats h[N][N];
#pragma GCC unroll 8
  for (std::uint64_t c = 0; c < N; ++c)
#pragma GCC unroll 8
    for (std::uint64_t r = c; r < N; ++r)
    {
      std::array<float, W> entries;
#pragma GCC unroll 8
      for (std::uint64_t j = 0; j < W; ++j) entries[j] = blocks[j]->source[c * N + r];
      std::memcpy(&h[c][r], entries.data(), sizeof(h[c][r]));
    }
  // The floors max(ε·H(k, k), FLT_MIN) of rows whose diagonal entry is above zero; any other
  // row takes the block's scale, and its block the scalar path.
  const Floats zero = {};
  const Floats smallest_normal = zero + std::numeric_limits<float>::min();
  refused = Masks{};
  Floats diagonal[N];
  Floats floor[N];
#pragma GCC unroll 8
  for (std::uint64_t k = 0; k < N; ++k) {
    diagonal[k] = h[k][k];
    refused |= ~(diagonal[k] > zero);
    const Floats scaled = algebra_sparse::factorization::kRelativePivotFloor * diagonal[k];
    floor[k] = scaled < smallest_normal ? smallest_normal : scaled;
  }
  // LᵀL from the last row up: L(k, k) = √pivot, row k of L the row over it, and each row
  // a < k takes H(a, b) − L(k, a)·L(k, b). A pivot below its floor (raised there) or NaN
  // refuses its lane.
#pragma GCC unroll 8
  for (std::uint64_t t = 0; t < N; ++t) {
    const std::uint64_t k = N - 1 - t;
    const Floats pivot = h[k][k];
    refused |= ~(pivot >= floor[k]);
    Floats l_kk;
    lane_sqrt<W>(pivot, l_kk);
    algebra_sparse::factorization::take_short_chain_pivot<N>(h, k, l_kk);
  }
  // Single precision lost: a pivot keeping less than its share of the diagonal.
#pragma GCC unroll 8
  for (std::uint64_t k = 0; k < N; ++k) refused |= h[k][k] * h[k][k] < kLeastPivotShare * diagonal[k];
  // X = L⁻¹ from L's rows below the diagonal, l[j][q] = L(j, q) for q < j.
  Floats l[N][N];
#pragma GCC unroll 8
  for (std::uint64_t j = 0; j < N; ++j)
#pragma GCC unroll 8
    for (std::uint64_t q = 0; q < j; ++q) l[j][q] = h[q][j];
  Floats (&x)[N][N] = h;
  algebra_sparse::factorization::invert_short_chain_rows<N>(l, x);
  // H⁻¹ = XᵀX, its lower triangle mirrored above the diagonal.
#pragma GCC unroll 8
  for (std::uint64_t b = 0; b < N; ++b) {
#pragma GCC unroll 8
    for (std::uint64_t a = b; a < N; ++a) {
      Floats sum;
      algebra_sparse::factorization::short_chain_inverse_entry<N>(x, a, b, sum);
#pragma GCC unroll 8
      for (std::uint64_t j = 0; j < W; ++j) {
        blocks[j]->inverse[b * N + a] = sum[j];
        blocks[j]->inverse[a * N + b] = sum[j];
      }
    }
  }
}

/// `invert_blocks_side_by_side` W blocks to a packet; the last packet's lanes past the blocks
/// repeat its last block.
template <std::uint64_t W>
[[gnu::always_inline]] inline void invert_blocks(std::span<GatheredBlockInverse> blocks,
                                                 std::span<std::uint8_t> inverted) {
  for (std::uint64_t first = 0; first < blocks.size(); first += W) {
    std::array<GatheredBlockInverse*, W> lanes;
    for (std::uint64_t j = 0; j < W; ++j) lanes[j] = &blocks[std::min(first + j, blocks.size() - 1)];
    typename Lanes<W>::Masks refused;
    invert_packet<W>(lanes, refused);
    for (std::uint64_t j = 0; j < W && first + j < blocks.size(); ++j) inverted[first + j] = refused[j] == 0;
  }
}

[[gnu::noinline]] void baseline_invert_blocks(std::span<GatheredBlockInverse> blocks,
                                              std::span<std::uint8_t> inverted) {
  invert_blocks<4>(blocks, inverted);
}

[[gnu::noinline]] TARVEN_TARGET_AVX2 void wide_invert_blocks(std::span<GatheredBlockInverse> blocks,
                                                             std::span<std::uint8_t> inverted) {
  invert_blocks<8>(blocks, inverted);
}

}  // namespace

void invert_blocks_side_by_side(std::span<GatheredBlockInverse> blocks, std::span<std::uint8_t> inverted) {
  check_same_len(static_cast<std::uint64_t>(inverted.size()), static_cast<std::uint64_t>(blocks.size()));
  if (tarven_utils::has_wide_vectors())
    wide_invert_blocks(blocks, inverted);
  else
    baseline_invert_blocks(blocks, inverted);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
