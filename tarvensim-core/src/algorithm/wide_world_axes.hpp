#pragma once

// A link's degree-of-freedom axes referred to the world origin on 8-float packets (AVX2):
// the referred axis's two halves, Eᵀ ω and Eᵀ (v + (E r) × ω), are one product of Eᵀ (its
// columns in both halves) with (ω | v + (E r) × ω). Every lane does the operations of the
// 4-float form in its order, with no fused multiply-add, so both forms give the same bits.

#include <cstddef>

#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/subspace_axes.hpp"
#include "velkora_math/spatial/transform.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::forward_kinematics::wide_world_axes {

/// Eᵀ's columns in both halves, and E r, of a link's world transform. Lanes 3 and 7 hold
/// whatever lies next in memory: they reach only the fourth lanes of the referred axes, which
/// are not written.
struct ReferredFrame {
  __m256 rotation_t[3];
  __m128 translation;

  /// Eᵀ's columns (E's rows) picked from E's first eight floats and from its floats 1–8;
  /// E r = E.col(0)·r₀ + (E.col(1)·r₁ + E.col(2)·r₂), as Mat3Columns' product sums it.
  [[gnu::always_inline]] TARVEN_TARGET_AVX2 static ReferredFrame of(
      const velkora_math::spatial::transform::PluckerTransform& x) {
    static_assert(sizeof(velkora_math::spatial::transform::PluckerTransform) == 12 * sizeof(float));
    const float* e = x.rotation.data();  // E(k, j) at e[k + 3j], then r
    const __m256i row0 = _mm256_setr_epi32(0, 3, 6, 6, 0, 3, 6, 6);
    const __m256i row1 = _mm256_setr_epi32(1, 4, 7, 7, 1, 4, 7, 7);
    ReferredFrame out;
    out.rotation_t[0] = _mm256_permutevar8x32_ps(_mm256_loadu_ps(e), row0);
    out.rotation_t[1] = _mm256_permutevar8x32_ps(_mm256_loadu_ps(e), row1);
    out.rotation_t[2] = _mm256_permutevar8x32_ps(_mm256_loadu_ps(e + 1), row1);
    const float* r = x.translation.data();
    out.translation = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(e), _mm_broadcast_ss(r)),
                                 _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(e + 3), _mm_broadcast_ss(r + 1)),
                                            _mm_mul_ps(_mm_loadu_ps(e + 6), _mm_broadcast_ss(r + 2))));
    return out;
  }

  /// `axis` = (ω; v) referred to the world origin, (Eᵀ ω; Eᵀ (v + (E r) × ω)), written to
  /// out … out+5. The fourth lanes of ω and v hold the next float in memory: they reach only
  /// the fourth lanes of the results, which are not written.
  [[gnu::always_inline]] TARVEN_TARGET_AVX2 void refer(
      const velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Motion>& axis,
      float* out) const {
    using namespace velkora_math::packet_lanes;
    const float* m = axis.data.data();
    const Raw angular = _mm_loadu_ps(m);
    const Raw linear = _mm_permute_ps(_mm_loadu_ps(m + 2), _MM_SHUFFLE(0, 3, 2, 1));  // v, then ω₂
    // cross_packets(E r, ω) with its operands and order.
    const Raw r = translation;
    const Raw moved = linear + (pick<1, 2, 0, 3>(r, r) * pick<2, 0, 1, 3>(angular, angular) -
                                pick<2, 0, 1, 3>(r, r) * pick<1, 2, 0, 3>(angular, angular));
    const __m256 both = _mm256_insertf128_ps(_mm256_castps128_ps256(angular), moved, 1);
    // Eᵀ x = Eᵀ.col(0)·x₀ + (Eᵀ.col(1)·x₁ + Eᵀ.col(2)·x₂) in each half.
    const __m256 referred = _mm256_add_ps(
        _mm256_mul_ps(rotation_t[0], _mm256_permute_ps(both, 0x00)),
        _mm256_add_ps(_mm256_mul_ps(rotation_t[1], _mm256_permute_ps(both, 0x55)),
                      _mm256_mul_ps(rotation_t[2], _mm256_permute_ps(both, 0xaa))));
    // Lanes 0–2 and 4–6 side by side: floats 0–3 and 4–5 of the axis.
    const __m256 packed = _mm256_permutevar8x32_ps(referred, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 6, 6));
    _mm_storeu_ps(out, _mm256_castps256_ps128(packed));
    _mm_storel_pi(reinterpret_cast<__m64*>(out + 4), _mm256_extractf128_ps(packed, 1));
  }
};

}  // namespace tarvensim_core::algorithm::forward_kinematics::wide_world_axes
