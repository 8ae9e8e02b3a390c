#pragma once

// The mass-matrix walk's columns on 8-float packets (AVX2): a force (n; f) is one packet,
// n in the low half and f in the high half, each (x, y, z, 0). One multiplication then
// forms the terms of both halves: IC_i S_i's (A ω | Cᵀ ω) and (C v | L v), X_jᵀ's (Eᵀ n | Eᵀ f),
// and Sᵀ f's terms of coordinates m and m + 3 (n_m | f_m broadcast by one in-lane shuffle,
// shared with the carry that follows). Every lane does the operations of the 4-float walk in
// its order, with no fused multiply-add, so both walks give the same bits.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "pipeline/inertia_force/inertia_matrix_walk.hpp"
#include "pipeline/inertia_force/mass_matrix_block.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/subspace_axes.hpp"

namespace tarvensim_core::pipeline::inertia_force::wide_columns {

/// The 8-float packet at p … p+7 (the two 4-float packets stored there).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 load(const velkora_math::packet_lanes::Raw* p) {
  return _mm256_loadu_ps(reinterpret_cast<const float*>(p));
}

/// (f_k ×4 | f_k+4 ×4): lane K of each half in all of its lanes.
template <int K>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 broadcast(__m256 f) {
  return _mm256_permute_ps(f, K * 0x55);
}

/// Sᵀ f for the columns of `link` (column r in lane r), summed as the 4-float transpose_mul
/// sums: (((((0 + s₀n₀) + s₁n₁) + s₂n₂) + s₃f₀) + s₄f₁) + s₅f₂.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 transpose_mul(const WalkLink& link, __m256 f) {
  const velkora_math::packet_lanes::Raw* s = link.axis_coordinates.coordinate;
  const __m256 t0 = _mm256_mul_ps(load(s), broadcast<0>(f));
  const __m256 t1 = _mm256_mul_ps(load(s + 2), broadcast<1>(f));
  const __m256 t2 = _mm256_mul_ps(load(s + 4), broadcast<2>(f));
  // The first three sums on whole packets, whose low halves are the ones wanted: a low half
  // taken out first would be copied to keep the packet for its high half.
  const __m256 first_three = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_setzero_ps(), t0), t1), t2);
  __m128 sum = _mm_add_ps(_mm256_castps256_ps128(first_three), _mm256_extractf128_ps(t0, 1));
  sum = _mm_add_ps(sum, _mm256_extractf128_ps(t1, 1));
  return _mm_add_ps(sum, _mm256_extractf128_ps(t2, 1));
}

/// X_jᵀ f for the link j of `link`: f' = Eᵀ f;  n' = Eᵀ n + r × f', as TransposedTransform::force.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 carry(const WalkLink& link, __m256 f) {
  using namespace velkora_math::packet_lanes;
  const Raw* e = link.rotation_t_twice;
  const __m256 both =
      _mm256_add_ps(_mm256_mul_ps(load(e), broadcast<0>(f)),
                    _mm256_add_ps(_mm256_mul_ps(load(e + 2), broadcast<1>(f)), _mm256_mul_ps(load(e + 4), broadcast<2>(f))));
  const Raw lin = _mm256_extractf128_ps(both, 1);
  const Raw r_cross_lin =
      link.x_t.translation_yzx * pick<2, 0, 1, 3>(lin, lin) - link.x_t.translation_zxy * pick<1, 2, 0, 3>(lin, lin);
  return _mm256_insertf128_ps(both, _mm256_castps256_ps128(both) + r_cross_lin, 0);
}

/// IC's blocks as two packets per column k: (A col k | Cᵀ col k) and (C col k | L col k). Lanes
/// 3 and 7 hold whatever entry lies next in memory: the columns' fourth lanes reach only the
/// fourth lanes of F, which no broadcast, carry or store reads.
struct BlockPairs {
  __m256 a_ct[3], c_l[3];

  /// Read from IC's 21 floats (A's six, L's six, C's nine column by column) as 4-float
  /// windows, each holding a column's three entries in order or with one entry between the
  /// first and the other two (a symmetric block's columns 1 and 2), set in place by one
  /// in-lane permutation for both halves; Cᵀ's columns shuffled from C's three windows.
  [[gnu::target("avx2"), gnu::always_inline]] static BlockPairs of(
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
  [[gnu::target("avx2"), gnu::always_inline]] __m256 times(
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

/// The columns of link i's degrees of freedom: F = IC_i S_i, Sᵢᵀ F stored, then up the path to
/// the root F = X_jᵀ F carried into each ancestor's frame and S_jᵀ F stored with its transpose.
/// F stays in registers on the way up.
[[gnu::target("avx2"), gnu::always_inline]] inline void fill_link_columns(
    std::span<const WalkLink> walk, const MassMatrixBlock& block, std::uint64_t i,
    const velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia& composite) {
  const WalkLink* link = &walk[i];
  const BlockPairs blocks = BlockPairs::of(composite);
  if (link->axes.size() == 1) {
    const ColumnTarget target(block, link->dof);
    __m256 f = blocks.times(link->axes[0]);
    store_entries(target, *link, transpose_mul(*link, f), false);
    for (; link->parent_link != nullptr; link = link->parent_link) {
      f = carry(*link, f);
      store_entries(target, *link->parent_link, transpose_mul(*link->parent_link, f), true);
    }
    return;
  }
  // Three columns here: a joint has one or three degrees of freedom (LowJoint::vel_count).
  __m256 f[AxisCoordinates::kMaxColumns];
  for (std::size_t c = 0; c < AxisCoordinates::kMaxColumns; ++c) {
    f[c] = blocks.times(link->axes[c]);
    store_entries(ColumnTarget(block, link->dof + c), *link, transpose_mul(*link, f[c]), false);
  }
  for (; link->parent_link != nullptr; link = link->parent_link) {
    for (std::size_t c = 0; c < AxisCoordinates::kMaxColumns; ++c) {
      f[c] = carry(*link, f[c]);
      store_entries(ColumnTarget(block, walk[i].dof + c), *link->parent_link, transpose_mul(*link->parent_link, f[c]),
                    true);
    }
  }
}

}  // namespace tarvensim_core::pipeline::inertia_force::wide_columns
