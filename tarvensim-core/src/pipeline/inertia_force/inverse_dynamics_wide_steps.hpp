#pragma once

// Steps of inverse dynamics' passes on 8-float packets (AVX2): a spatial vector (angular;
// linear) is one packet, angular in the low half and linear in the high half, so that E's or
// Eᵀ's two products are one product of E's or Eᵀ's columns (in both halves, read or picked
// from E's floats) and a sum of two vectors one addition. Every lane does the operations of
// the 4-float steps (TransformPackets::transform_motion, TransposedTransform::force, the
// SpatialPackets sums) in their order, with no fused multiply-add, so both give the same bits.
// The fourth lanes hold other entries: they reach only the fourth lanes of results, which are
// not written.

#include "velkora_math/mat3_columns.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/transform.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::pipeline::inertia_force::wide_steps {

using ForceVector = velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Force>;

/// (angular | linear) of a spatial vector's six floats, read as floats 0–3 and 4–5, the
/// pieces `store` and SpatialPackets write, so that a vector written and read back soon after
/// is served from the store buffer; linear is floats 3–5 shifted down by a byte alignment.
template <class Kind>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 load(
    const velkora_math::spatial::spatial_vec::SpatialVector<Kind>& vector) {
  const float* f = vector.data.data();
  const __m128 low = _mm_loadu_ps(f);
  const __m128 high = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + 4)));
  const __m128 linear = _mm_castsi128_ps(_mm_alignr_epi8(_mm_castps_si128(high), _mm_castps_si128(low), 12));
  return _mm256_insertf128_ps(_mm256_castps128_ps256(low), linear, 1);
}

/// Lanes 0–2 and 4–6 of `packet` written as the vector's six floats, as floats 0–3 and 4–5.
template <class Kind>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline void store(
    __m256 packet, velkora_math::spatial::spatial_vec::SpatialVector<Kind>& vector) {
  float* f = vector.data.data();
  const __m256 packed = _mm256_permutevar8x32_ps(packet, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 6, 6));
  _mm_storeu_ps(f, _mm256_castps256_ps128(packed));
  _mm_storel_pi(reinterpret_cast<__m64*>(f + 4), _mm256_extractf128_ps(packed, 1));
}

/// X m for a motion m = (ω | v): ω' = E ω;  v' = E (v − r × ω).
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 transform_motion(
    const velkora_math::spatial::transform::PluckerTransform& x, __m256 m) {
  using namespace velkora_math::packet_lanes;
  const float* e = x.rotation.data();  // E(k, j) at e[k + 3j], then r
  const Raw r = _mm_loadu_ps(e + 8);   // E22 r0 r1 r2
  const Raw translation_yzx = _mm_permute_ps(r, _MM_SHUFFLE(1, 1, 3, 2));
  const Raw translation_zxy = _mm_permute_ps(r, _MM_SHUFFLE(2, 2, 1, 3));
  const Raw w = _mm256_castps256_ps128(m);
  const Raw r_cross_w = translation_yzx * pick<2, 0, 1, 3>(w, w) - translation_zxy * pick<1, 2, 0, 3>(w, w);
  const __m256 both = _mm256_insertf128_ps(m, Raw(_mm256_extractf128_ps(m, 1)) - r_cross_w, 1);
  // E x = E.col(0)·x₀ + (E.col(1)·x₁ + E.col(2)·x₂) in each half, E's columns its floats 0–2,
  // 3–5 and 6–8.
  const auto column = [e](int k) TARVEN_TARGET_AVX2 __attribute__((always_inline)) {
    return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(e + 3 * k));
  };
  return _mm256_add_ps(_mm256_mul_ps(column(0), _mm256_permute_ps(both, 0x00)),
                       _mm256_add_ps(_mm256_mul_ps(column(1), _mm256_permute_ps(both, 0x55)),
                                     _mm256_mul_ps(column(2), _mm256_permute_ps(both, 0xaa))));
}

/// cross_packets(a, b) in each half: a_yzx b_zxy − a_zxy b_yzx.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 cross(__m256 a, __m256 b) {
  constexpr int kYzx = _MM_SHUFFLE(3, 0, 2, 1), kZxy = _MM_SHUFFLE(3, 1, 0, 2);
  return _mm256_sub_ps(_mm256_mul_ps(_mm256_permute_ps(a, kYzx), _mm256_permute_ps(b, kZxy)),
                       _mm256_mul_ps(_mm256_permute_ps(a, kZxy), _mm256_permute_ps(b, kYzx)));
}

/// v × m = (ω₁ × ω₂; ω₁ × u₂ + u₁ × ω₂) for v = (ω₁; u₁) and m = (ω₂; u₂), as
/// spatial_vec::cross_motion forms it: ω₁ in both halves crossed with m, then u₁ × ω₂ added.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 cross_motion(__m256 v, __m256 m) {
  const __m256 first = cross(_mm256_permute2f128_ps(v, v, 0x00), m);  // ω₁ × ω₂ | ω₁ × u₂
  const __m128 second = _mm256_castps256_ps128(cross(_mm256_permute2f128_ps(v, v, 0x11), m));  // u₁ × ω₂
  return _mm256_insertf128_ps(first, _mm_add_ps(_mm256_extractf128_ps(first, 1), second), 1);
}

/// f = I a + v ×* (I v) − f_ext of a link, for its acceleration a and velocity v, with
/// I m = (J ω + h × u; m u − h × ω) for m = (ω; u) formed for a and v at once (their angular
/// parts side by side, then their linear parts) and v ×* f = (ω × n + u × f; ω × f), as
/// RigidBodyInertia::apply_inertia and cross_force form them.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 link_force(
    const velkora_math::spatial::spatial_inertia::RigidBodyInertia& inertia, __m256 a, __m256 v,
    const ForceVector& external) {
  using velkora_math::packet_lanes::raw;
  const velkora_math::Mat3Columns j = velkora_math::Mat3Columns::of(inertia.inertia);
  const __m128 h4 = raw(velkora_math::spatial::spatial_vec::packet_of(inertia.first_moment));
  const __m256 h = _mm256_set_m128(h4, h4);
  const __m256 angular = _mm256_permute2f128_ps(a, v, 0x20);  // a's ω | v's ω
  const __m256 linear = _mm256_permute2f128_ps(a, v, 0x31);   // a's u | v's u
  const auto column = [&j](int k) TARVEN_TARGET_AVX2 __attribute__((always_inline)) {
    return _mm256_set_m128(raw(j.col[k]), raw(j.col[k]));
  };
  // J ω = J.col(0)·ω₀ + (J.col(1)·ω₁ + J.col(2)·ω₂)
  const __m256 j_angular =
      _mm256_add_ps(_mm256_mul_ps(column(0), _mm256_permute_ps(angular, 0x00)),
                    _mm256_add_ps(_mm256_mul_ps(column(1), _mm256_permute_ps(angular, 0x55)),
                                  _mm256_mul_ps(column(2), _mm256_permute_ps(angular, 0xaa))));
  const __m256 moments = _mm256_add_ps(j_angular, cross(h, linear));                               // I a | I v, angular
  const __m256 forces = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(inertia.mass), linear), cross(h, angular));  // linear
  const __m256 i_a = _mm256_permute2f128_ps(moments, forces, 0x20);
  const __m256 i_v = _mm256_permute2f128_ps(moments, forces, 0x31);
  const __m256 both = cross(v, i_v);  // ω × n | u × f
  const __m128 v_angular = _mm256_castps256_ps128(v);
  const __m128 i_v_linear = _mm256_extractf128_ps(i_v, 1);
  const __m128 bias_moment = _mm_add_ps(_mm256_castps256_ps128(both), _mm256_extractf128_ps(both, 1));
  const __m128 bias_force = _mm256_castps256_ps128(cross(_mm256_castps128_ps256(v_angular), _mm256_castps128_ps256(i_v_linear)));
  return _mm256_sub_ps(_mm256_add_ps(i_a, _mm256_set_m128(bias_force, bias_moment)), load(external));
}

/// parent = parent + Xᵀ child for the child's force `f`:  f' = Eᵀ f;  n' = Eᵀ n + r × f'.
/// Returns the sum written.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 add_transposed(
    const velkora_math::spatial::transform::PluckerTransform& x, __m256 f, ForceVector& parent) {
  using namespace velkora_math::packet_lanes;
  static_assert(sizeof(velkora_math::spatial::transform::PluckerTransform) == 12 * sizeof(float));
  const float* e = x.rotation.data();  // E(k, j) at e[k + 3j], then r
  const __m256i row0 = _mm256_setr_epi32(0, 3, 6, 6, 0, 3, 6, 6);
  const __m256i row1 = _mm256_setr_epi32(1, 4, 7, 7, 1, 4, 7, 7);
  // Eᵀ x = Eᵀ.col(0)·x₀ + (Eᵀ.col(1)·x₁ + Eᵀ.col(2)·x₂) in each half.
  const __m256 both = _mm256_add_ps(
      _mm256_mul_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(e), row0), _mm256_permute_ps(f, 0x00)),
      _mm256_add_ps(_mm256_mul_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(e), row1), _mm256_permute_ps(f, 0x55)),
                    _mm256_mul_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(e + 1), row1), _mm256_permute_ps(f, 0xaa))));
  const Raw lin = _mm256_extractf128_ps(both, 1);
  const Raw r = _mm_loadu_ps(e + 8);                                  // E22 r0 r1 r2
  const Raw translation_yzx = _mm_permute_ps(r, _MM_SHUFFLE(1, 1, 3, 2));  // r1 r2 r0
  const Raw translation_zxy = _mm_permute_ps(r, _MM_SHUFFLE(2, 2, 1, 3));  // r2 r0 r1
  const Raw r_cross_lin = translation_yzx * pick<2, 0, 1, 3>(lin, lin) - translation_zxy * pick<1, 2, 0, 3>(lin, lin);
  const __m256 carried = _mm256_insertf128_ps(both, _mm256_castps256_ps128(both) + r_cross_lin, 0);
  const __m256 sum = _mm256_add_ps(load(parent), carried);
  store(sum, parent);
  return sum;
}

}  // namespace tarvensim_core::pipeline::inertia_force::wide_steps
