#pragma once

// The mass-matrix walk's F = IC_i S_i on 8-float packets (AVX2): a force (n; f) is one
// packet, n in the low half and f in the high half, each (x, y, z, ·), so that one
// multiplication forms the terms of both halves, (A ω | Cᵀ ω) and (C v | L v). Every lane does
// the operations of the 4-float product in its order, with no fused multiply-add, so both give
// the same bits. The walk then carries F on as two 4-float packets: there the moment's chain
// of products and the force's run side by side, while a packet holding both would make each
// step wait for the moment's sum.

#include <cstddef>

#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::pipeline::inertia_force::wide_columns {

/// IC's blocks as two packets per column k: (A col k | Cᵀ col k) and (C col k | L col k). Lanes
/// 3 and 7 hold whatever entry lies next in memory: the columns' fourth lanes reach only the
/// fourth lanes of F, which no broadcast, carry or store reads.
struct BlockPairs {
  __m256 a_ct[3], c_l[3];

  /// Read from IC's 21 floats (A's six, L's six, C's nine column by column) as 4-float
  /// windows, each holding a column's three entries in order or with one entry between the
  /// first and the other two (a symmetric block's columns 1 and 2), set in place by one
  /// in-lane permutation for both halves; Cᵀ's columns shuffled from C's three windows.
  [[gnu::always_inline]] TARVEN_TARGET_AVX2 static BlockPairs of(
      const velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia& i) {
    using velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia;
    static_assert(offsetof(ArticulatedBodyInertia, linear_block) == 6 * sizeof(float));
    static_assert(offsetof(ArticulatedBodyInertia, coupling_block) == 12 * sizeof(float));
    static_assert(sizeof(ArticulatedBodyInertia) == 21 * sizeof(float));
    const float* f = reinterpret_cast<const float*>(&i);
    const __m128 c0 = _mm_loadu_ps(f + 12);  // C col 0 (12 13 14), 15
    const __m128 c1 = _mm_loadu_ps(f + 15);  // C col 1 (15 16 17), 18
    const __m128 c2 = _mm_loadu_ps(f + 17);  // 17, C col 2 (18 19 20)
    const __m128 low = _mm_unpacklo_ps(c0, c1);   // 12 15 13 16
    const __m128 high = _mm_unpackhi_ps(c0, c1);  // 14 17 15 18
    const __m128 row0 = _mm_shuffle_ps(low, c2, _MM_SHUFFLE(1, 1, 1, 0));   // 12 15 18
    const __m128 row1 = _mm_shuffle_ps(low, c2, _MM_SHUFFLE(2, 2, 3, 2));   // 13 16 19
    const __m128 row2 = _mm_shuffle_ps(high, c2, _MM_SHUFFLE(3, 3, 1, 0));  // 14 17 20
    // Lanes (0, 2, 3) of a window holding x, ·, y, z; lanes (1, 2, 3) of 17's window.
    const __m256i spread_then_in_order = _mm256_setr_epi32(0, 2, 3, 3, 0, 1, 2, 3);
    const __m256i in_order_then_spread = _mm256_setr_epi32(0, 1, 2, 3, 0, 2, 3, 3);
    const __m256i shifted_then_spread = _mm256_setr_epi32(1, 2, 3, 3, 0, 2, 3, 3);
    BlockPairs out;
    out.a_ct[0] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f)), row0, 1);
    out.a_ct[1] = _mm256_permutevar_ps(_mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f + 1)), row1, 1),
                                       spread_then_in_order);
    out.a_ct[2] = _mm256_permutevar_ps(_mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f + 2)), row2, 1),
                                       spread_then_in_order);
    out.c_l[0] = _mm256_insertf128_ps(_mm256_castps128_ps256(c0), _mm_loadu_ps(f + 6), 1);
    out.c_l[1] =
        _mm256_permutevar_ps(_mm256_insertf128_ps(_mm256_castps128_ps256(c1), _mm_loadu_ps(f + 7), 1), in_order_then_spread);
    out.c_l[2] =
        _mm256_permutevar_ps(_mm256_insertf128_ps(_mm256_castps128_ps256(c2), _mm_loadu_ps(f + 8), 1), shifted_then_spread);
    return out;
  }

  /// IC m = (A ω + C v; Cᵀ ω + L v) for a motion column m = (ω; v), m's entries broadcast
  /// from memory; each 3×3 product P·x sums P.col(0)·x₀ + (P.col(1)·x₁ + P.col(2)·x₂).
  [[gnu::always_inline]] TARVEN_TARGET_AVX2 __m256 times(
      const velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Motion>& m) const {
    const float* x = m.data.data();
    const __m256 angular_terms =
        _mm256_add_ps(_mm256_mul_ps(a_ct[0], _mm256_broadcast_ss(x)),
                      _mm256_add_ps(_mm256_mul_ps(a_ct[1], _mm256_broadcast_ss(x + 1)),
                                    _mm256_mul_ps(a_ct[2], _mm256_broadcast_ss(x + 2))));
    const __m256 linear_terms =
        _mm256_add_ps(_mm256_mul_ps(c_l[0], _mm256_broadcast_ss(x + 3)),
                      _mm256_add_ps(_mm256_mul_ps(c_l[1], _mm256_broadcast_ss(x + 4)),
                                    _mm256_mul_ps(c_l[2], _mm256_broadcast_ss(x + 5))));
    return _mm256_add_ps(angular_terms, linear_terms);
  }
};

/// An 8-float force (n | f) as the two 4-float packets of the walk.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline velkora_math::spatial::spatial_vec::SpatialPackets<
    velkora_math::spatial::spatial_vec::Force>
halves(__m256 f) {
  using velkora_math::packet_lanes::vec;
  return {vec(_mm256_castps256_ps128(f)), vec(_mm256_extractf128_ps(f, 1))};
}

}  // namespace tarvensim_core::pipeline::inertia_force::wide_columns
