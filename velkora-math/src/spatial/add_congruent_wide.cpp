// add_congruent on 8-float packets: each packet holds a column of two 3×3 matrices side by
// side, so one multiplication or addition forms a column of two products. Every lane does
// the operations of the baseline form in its order, P·Q's column j being
//   P.col(0)·Q(0, j) + (P.col(1)·Q(1, j) + P.col(2)·Q(2, j)),
// with no fused multiply-add, so the two forms give the same bits. Where both halves
// multiply by the same matrix and it lies in memory (E, L_s), its entries are broadcast
// straight from memory, which costs a load and no shuffle.

#include <cstring>

#include "velkora_math/mat3_columns.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/add_congruent_forms.hpp"
#include "velkora_math/spatial/negated_cross_matrix.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace velkora_math::spatial::spatial_inertia {

namespace {

// A lambda's call operator compiled for AVX2 as well (it does not take its caller's target).
#define WIDE_LAMBDA TARVEN_TARGET_AVX2 __attribute__((always_inline))

/// Column k of two 3×3 matrices: (P column k, Q column k), each half (x, y, z, ·).
struct Mat3Pair {
  __m256 col[3];
};

TARVEN_TARGET_AVX2 inline __m128 packet(const Eigen::Vector4f& v) {
  __m128 p;
  std::memcpy(&p, v.data(), sizeof p);
  return p;
}

TARVEN_TARGET_AVX2 inline Eigen::Vector4f vector(__m128 p) {
  Eigen::Vector4f v;
  std::memcpy(v.data(), &p, sizeof p);
  return v;
}

TARVEN_TARGET_AVX2 inline Mat3Pair pair(const Mat3Columns& p, const Mat3Columns& q) {
  Mat3Pair out;
  #pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) out.col[k] = _mm256_set_m128(packet(q.col[k]), packet(p.col[k]));
  return out;
}

TARVEN_TARGET_AVX2 inline Mat3Columns low(const Mat3Pair& m) {
  return {{vector(_mm256_castps256_ps128(m.col[0])), vector(_mm256_castps256_ps128(m.col[1])),
           vector(_mm256_castps256_ps128(m.col[2]))}};
}

TARVEN_TARGET_AVX2 inline Mat3Columns high(const Mat3Pair& m) {
  return {{vector(_mm256_extractf128_ps(m.col[0], 1)), vector(_mm256_extractf128_ps(m.col[1], 1)),
           vector(_mm256_extractf128_ps(m.col[2], 1))}};
}

/// (left's P · R, left's Q · R′), where right(k, j) is the packet holding R(k, j) in its
/// low half and R′(k, j) in its high half.
template <class Right>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline Mat3Pair times(const Mat3Pair& left, Right right) {
  Mat3Pair out;
  #pragma GCC unroll 3
  for (int j = 0; j < 3; ++j) {
    out.col[j] = _mm256_add_ps(_mm256_mul_ps(left.col[0], right(0, j)),
                               _mm256_add_ps(_mm256_mul_ps(left.col[1], right(1, j)),
                                             _mm256_mul_ps(left.col[2], right(2, j))));
  }
  return out;
}

/// `low` in the low half and `high` in the high half.
TARVEN_TARGET_AVX2 inline __m256 with_high(__m128 low, __m128 high) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

/// w's high half with `low` in the low half.
TARVEN_TARGET_AVX2 inline __m256 with_low(__m256 w, __m128 low) { return _mm256_insertf128_ps(w, low, 0); }

/// Lanes 3 of `first` and 0–2 of `second` (shift 3), or lanes 1–3 of `first` and 0 of
/// `second` (shift 1): the window of four floats that starts `Shift` floats into `first`,
/// the two read from memory in the pieces they were stored in.
template <int Shift>
TARVEN_TARGET_AVX2 inline __m128 straddling(__m128 first, __m128 second) {
  return _mm_castsi128_ps(_mm_alignr_epi8(_mm_castps_si128(second), _mm_castps_si128(first), 4 * Shift));
}

/// Lane i of each half of w broadcast across that half.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 lane_pair(__m256 w, int i) {
  switch (i) {
    case 0: return _mm256_permute_ps(w, 0x00);
    case 1: return _mm256_permute_ps(w, 0x55);
    case 2: return _mm256_permute_ps(w, 0xaa);
    default: return _mm256_permute_ps(w, 0xff);
  }
}

/// Lane i of w's low half across the low half, lane j of its high half across the high half
/// (for i = j by an immediate: a uniform control is built in registers, not loaded).
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 lanes_pair(__m256 w, int i, int j) {
  if (i == j) return lane_pair(w, i);
  return _mm256_permutevar_ps(w, _mm256_setr_epi32(i, i, i, i, j, j, j, j));
}

/// Where entry (k, j) of a symmetric matrix lies in its six floats.
constexpr int kSymmetricEntry[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};

const float* entries(const SymmetricMat3& s) {
  static_assert(sizeof(SymmetricMat3) == 6 * sizeof(float));
  return &s.xx;
}

}  // namespace

TARVEN_TARGET_AVX2 void add_congruent_forms::wide(ArticulatedBodyInertia& target,
                                                      const transform::PluckerTransform& x,
                                                      const ArticulatedBodyInertia& source) {
  // The baseline's thirteen products (B's among them) as seven pairs, one half of the last
  // unused:
  //   [−[E r]× | Eᵀ] · [E | C_s]       = [B | Eᵀ C_s]
  //   [Eᵀ | Bᵀ] · L_s                  = [Eᵀ L_s | Bᵀ L_s]
  //   [Eᵀ | Bᵀ] · [A_s | C_sᵀ]         = [Eᵀ A_s | Bᵀ C_sᵀ]
  //   [Eᵀ L_s | Bᵀ L_s] · E            = [Eᵀ L_s E | Bᵀ L_s E]
  //   [Eᵀ A_s | Bᵀ C_sᵀ] · E           = [Eᵀ A_s E | Bᵀ C_sᵀ E]
  //   [Eᵀ C_s | Bᵀ L_s] · B            = [Eᵀ C_s B | Bᵀ L_s B]
  //   [B | Eᵀ C_s] · E                 = [· | Eᵀ C_s E]
  // and the sums in the baseline's order.
  const float* e = x.rotation.data();            // E(k, j) at e[k + 3j]
  const float* c_s = source.coupling_block.data();  // C_s(k, j) at c_s[k + 3j]
  const float* a_s = entries(source.angular_block);
  const float* l_s = entries(source.linear_block);

  // E's columns as windows of the transform's floats 0–3, 3–6 and 6–9 (float 9 is r_x): lane
  // 3 of each column holds the next float, which no result reads. The transpose's lanes 3
  // are 0, E r broadcasts only lanes 0–2 of the columns' products and negated_cross_matrix
  // reads only lanes 0–2 of E r. E r = E.col(0) r_x + (E.col(1) r_y + E.col(2) r_z), r's
  // entries broadcast from memory.
  static_assert(sizeof(transform::PluckerTransform) == 12 * sizeof(float));
  const __m128 e0 = _mm_loadu_ps(e), e1 = _mm_loadu_ps(e + 3), e2 = _mm_loadu_ps(e + 6);
  const Mat3Columns et = Mat3Columns{{vector(e0), vector(e1), vector(e2)}}.transpose();
  const float* r = x.translation.data();
  const __m128 er = _mm_add_ps(_mm_mul_ps(e0, _mm_broadcast_ss(r)),
                               _mm_add_ps(_mm_mul_ps(e1, _mm_broadcast_ss(r + 1)), _mm_mul_ps(e2, _mm_broadcast_ss(r + 2))));
  const Mat3Columns ncm = negated_cross_matrix(vector(er));

  // (E(k, j), C_s(k, j)) for column j from E's column j (e0–e2) beside C_s's floats 3j … 3j+3,
  // for the last column 5–8 (the window ends at the coupling block's last float): each pair
  // picked by one in-lane permutation. The source is often the IC a child's add_congruent has
  // just written, in the pieces the sums below store (C_s as floats 0–3, 4–7 and 8, A_s as
  // 0–3 and 4–5): a load inside one store is served from the store buffer, while one across
  // two waits for both to reach the cache. So the windows across pieces are read as the pieces.
  const __m128 c_s_0 = _mm_loadu_ps(c_s), c_s_4 = _mm_loadu_ps(c_s + 4), c_s_8 = _mm_load_ss(c_s + 8);
  const __m256 e_c_s_windows[3] = {with_high(e0, c_s_0), with_high(e1, straddling<3>(c_s_0, c_s_4)),
                                   with_high(e2, straddling<1>(c_s_4, c_s_8))};
  const Mat3Pair b_et_c_s = times(pair(ncm, et), [&e_c_s_windows](int k, int j) WIDE_LAMBDA {
    return j < 2 ? lane_pair(e_c_s_windows[j], k) : lanes_pair(e_c_s_windows[2], k, k + 1);
  });
  const Mat3Columns b = low(b_et_c_s);
  const Mat3Pair et_bt = pair(et, b.transpose());
  const Mat3Pair l_s_products =
      times(et_bt, [l_s](int k, int j) WIDE_LAMBDA { return _mm256_broadcast_ss(l_s + kSymmetricEntry[k][j]); });
  // (A_s(k, j), C_s(j, k)) from the windows of C_s above (floats 0–3, 3–6, 5–8) with A_s's
  // floats 0–3 or 2–5 (from its pieces) in their low halves, each half picked by its own
  // lane of one permutation.
  const __m128 a_s_0 = _mm_loadu_ps(a_s);
  const __m128 a_s_2 = _mm_shuffle_ps(a_s_0, packet_lanes::load_two(a_s + 4), _MM_SHUFFLE(1, 0, 3, 2));
  const __m256 a_c_s_windows[3] = {with_low(e_c_s_windows[0], a_s_0), with_low(e_c_s_windows[1], a_s_2),
                                   with_low(e_c_s_windows[2], a_s_2)};
  const Mat3Pair a_c_products = times(et_bt, [&a_c_s_windows](int k, int j) WIDE_LAMBDA {
    const int s = kSymmetricEntry[k][j], t = j + 3 * k;
    const int w = t < 4 ? 0 : (t < 7 ? 1 : 2);
    const int s_offset = w == 0 ? 0 : 2, t_offset = w == 0 ? 0 : (w == 1 ? 3 : 5);
    return lanes_pair(a_c_s_windows[w], s - s_offset, t - t_offset);
  });
  const auto e_both = [e](int k, int j) WIDE_LAMBDA { return _mm256_broadcast_ss(e + k + 3 * j); };
  const Mat3Pair l_s_e = times(l_s_products, e_both);
  const Mat3Pair a_c_e = times(a_c_products, e_both);

  // [Eᵀ C_s | Bᵀ L_s], and B's columns in both halves for the broadcasts of B(k, j).
  Mat3Pair c_l;
  __m256 b_both[3];
  #pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    c_l.col[k] = _mm256_permute2f128_ps(b_et_c_s.col[k], l_s_products.col[k], 0x31);
    b_both[k] = _mm256_permute2f128_ps(b_et_c_s.col[k], b_et_c_s.col[k], 0x00);
  }
  const Mat3Pair c_l_b = times(c_l, [&b_both](int k, int j) WIDE_LAMBDA {
    switch (k) {
      case 0: return _mm256_permute_ps(b_both[j], 0x00);
      case 1: return _mm256_permute_ps(b_both[j], 0x55);
      default: return _mm256_permute_ps(b_both[j], 0xaa);
    }
  });

  // Eᵀ C_s E + Bᵀ L_s E in the high half of one sum of whole packets.
  const Mat3Pair c_s_e = times(b_et_c_s, e_both);
  Mat3Pair upper_right_high;
  #pragma GCC unroll 3
  for (int j = 0; j < 3; ++j) upper_right_high.col[j] = _mm256_add_ps(c_s_e.col[j], l_s_e.col[j]);
  const Mat3Columns upper_right = high(upper_right_high);
  const Mat3Columns upper_left = low(a_c_e) + low(c_l_b) + high(a_c_e) + high(c_l_b);

  upper_left.add_upper_to(target.angular_block);
  upper_right.add_to(target.coupling_block);
  low(l_s_e).add_upper_to(target.linear_block);
}

}  // namespace velkora_math::spatial::spatial_inertia

#undef WIDE_LAMBDA
