#pragma once

// Two links' single columns F carried up side by side on 8-float packets (AVX2): the moments
// in one packet and the forces in another, link a's in the low halves and link b's in the high
// halves, so that each ancestor's X_jᵀ F and S_jᵀ F are one set of operations for both walks.
// Every half does the operations of TransposedTransform::force and of transpose_mul in their
// order, with no fused multiply-add, so both give the same bits. A step takes about two
// thirds of the packet operations of the two 4-float steps, which filled the ports.

#include "pipeline/inertia_force/inertia_matrix_walk.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/transform.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::pipeline::inertia_force::wide_pairs {

/// (low | high).
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 side_by_side(__m128 low, __m128 high) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

/// The two walks' forces: (n_a | n_b) and (f_a | f_b).
struct ForcePair {
  __m256 angular, linear;

  /// From the two links' 8-float columns (n | f) that BlockPairs::times forms.
  [[gnu::always_inline]] TARVEN_TARGET_AVX2 static ForcePair of(__m256 a, __m256 b) {
    return {_mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31)};
  }

  /// Walk a's (low) or walk b's (high) force on 4-float packets.
  [[gnu::always_inline]] TARVEN_TARGET_AVX2 velkora_math::spatial::spatial_vec::SpatialPackets<
      velkora_math::spatial::spatial_vec::Force>
  low() const {
    using velkora_math::packet_lanes::vec;
    return {vec(_mm256_castps256_ps128(angular)), vec(_mm256_castps256_ps128(linear))};
  }
  [[gnu::always_inline]] TARVEN_TARGET_AVX2 velkora_math::spatial::spatial_vec::SpatialPackets<
      velkora_math::spatial::spatial_vec::Force>
  high() const {
    using velkora_math::packet_lanes::vec;
    return {vec(_mm256_extractf128_ps(angular, 1)), vec(_mm256_extractf128_ps(linear, 1))};
  }
};

/// Lane k of each half across that half.
template <int K>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 lane(__m256 x) {
  return _mm256_permute_ps(x, _MM_SHUFFLE(K, K, K, K));
}

/// X_aᵀ F_a | X_bᵀ F_b: f' = Eᵀ f;  n' = Eᵀ n + r × f', Eᵀ x summed as Eᵀ.col(0)·x₀ +
/// (Eᵀ.col(1)·x₁ + Eᵀ.col(2)·x₂).
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline ForcePair force(
    const velkora_math::spatial::transform::TransposedTransform& a,
    const velkora_math::spatial::transform::TransposedTransform& b, const ForcePair& f) {
  using velkora_math::packet_lanes::raw;
  const __m256 c0 = side_by_side(raw(a.rotation_t.col[0]), raw(b.rotation_t.col[0]));
  const __m256 c1 = side_by_side(raw(a.rotation_t.col[1]), raw(b.rotation_t.col[1]));
  const __m256 c2 = side_by_side(raw(a.rotation_t.col[2]), raw(b.rotation_t.col[2]));
  const auto times = [&](__m256 x) TARVEN_TARGET_AVX2 __attribute__((always_inline)) {
    return _mm256_add_ps(_mm256_mul_ps(c0, lane<0>(x)),
                         _mm256_add_ps(_mm256_mul_ps(c1, lane<1>(x)), _mm256_mul_ps(c2, lane<2>(x))));
  };
  const __m256 lin = times(f.linear);
  const __m256 translation_yzx = side_by_side(a.translation_yzx, b.translation_yzx);
  const __m256 translation_zxy = side_by_side(a.translation_zxy, b.translation_zxy);
  const __m256 r_cross_lin =
      _mm256_sub_ps(_mm256_mul_ps(translation_yzx, _mm256_permute_ps(lin, _MM_SHUFFLE(3, 1, 0, 2))),
                    _mm256_mul_ps(translation_zxy, _mm256_permute_ps(lin, _MM_SHUFFLE(3, 0, 2, 1))));
  return {_mm256_add_ps(times(f.angular), r_cross_lin), lin};
}

/// S_aᵀ F_a | S_bᵀ F_b, each half column r's product in lane r as transpose_mul forms it.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 transpose_mul(const AxisCoordinates& a,
                                                                       const AxisCoordinates& b, const ForcePair& f) {
  const auto coordinate = [&](int m) TARVEN_TARGET_AVX2 __attribute__((always_inline)) {
    return side_by_side(a.coordinate[m], b.coordinate[m]);
  };
  __m256 sum = _mm256_setzero_ps();
  sum = _mm256_add_ps(sum, _mm256_mul_ps(coordinate(0), lane<0>(f.angular)));
  sum = _mm256_add_ps(sum, _mm256_mul_ps(coordinate(1), lane<1>(f.angular)));
  sum = _mm256_add_ps(sum, _mm256_mul_ps(coordinate(2), lane<2>(f.angular)));
  sum = _mm256_add_ps(sum, _mm256_mul_ps(coordinate(3), lane<0>(f.linear)));
  sum = _mm256_add_ps(sum, _mm256_mul_ps(coordinate(4), lane<1>(f.linear)));
  sum = _mm256_add_ps(sum, _mm256_mul_ps(coordinate(5), lane<2>(f.linear)));
  return sum;
}

}  // namespace tarvensim_core::pipeline::inertia_force::wide_pairs
