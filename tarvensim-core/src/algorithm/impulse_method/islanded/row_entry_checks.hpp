#pragma once

// Checks over a block of row entries, four or two to a packet, shared by the island
// writers and the one-pass row copy.

#include <cmath>
#include <cstdint>
#include <span>

#include "tarvensim_core/algorithm/impulse_method/islanded/island_constraints_writer.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// Whether every value exceeds the zero threshold in magnitude (a NaN does not),
/// four to a packet, the last packet ending at the last value (overlapping the one
/// before it): |v| > t as t < |v|, ordered, false on a NaN like the scalar test.
inline bool all_above_threshold(std::span<const float> values) {
  if (values.size() < 4) {
    bool all = true;
    for (const float value : values) all &= std::abs(value) > kIslandZeroThreshold;
    return all;
  }
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 threshold = _mm_set1_ps(kIslandZeroThreshold);
  const auto above = [&](std::size_t k) {
    return _mm_cmplt_ps(threshold, _mm_and_ps(_mm_loadu_ps(values.data() + k), magnitude));
  };
  __m128 all = above(values.size() - 4);
  for (std::size_t k = 0; k + 4 < values.size(); k += 4) all = _mm_and_ps(all, above(k));
  return _mm_movemask_ps(all) == 0xf;
}

/// Whether dofs[k] − shift == columns[k] for every k (unsigned, so each compare is
/// exact), two to a packet, the last packet ending at the lists' end (overlapping the one
/// before it): the differences (dofs[k] − shift) ⊕ columns[k] are or-ed together, and the
/// lists agree when every bit of that stays clear.
inline bool all_shifted_equal(const std::uint64_t* dofs, std::uint64_t shift, const std::uint64_t* columns,
                              std::size_t n) {
  if (n < 2) return n == 0 || dofs[0] - shift == columns[0];
  const __m128i by = _mm_set1_epi64x(static_cast<long long>(shift));
  const auto differs = [&](std::size_t k) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dofs + k));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + k));
    return _mm_xor_si128(_mm_sub_epi64(a, by), c);
  };
  __m128i any = differs(n - 2);
  for (std::size_t k = 0; k + 2 < n; k += 2) any = _mm_or_si128(any, differs(k));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xffff;
}

/// Whether lists of DOFs each strictly ascend, two neighbouring pairs to a packet,
/// the last packet ending at the list's end (overlapping the one before it). Below
/// 2⁶³, a < c exactly when a − c borrows, so a pair passes when the sign bit of
/// ¬a ∧ (a − c) is set; a pair with a ≥ 2⁶³ fails, which only sends its row down
/// the checked path.
class AscendingCheck {
public:
  void add(std::span<const std::uint64_t> dofs) {
    if (dofs.size() < 3) {
      if (dofs.size() == 2) pairs_ &= dofs[0] < dofs[1];
      return;
    }
    const auto pairs_at = [&](std::size_t k) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dofs.data() + k));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dofs.data() + k + 1));
      packets_ = _mm_and_si128(packets_, _mm_andnot_si128(a, _mm_sub_epi64(a, c)));
    };
    for (std::size_t k = 0; k + 3 < dofs.size(); k += 2) pairs_at(k);
    pairs_at(dofs.size() - 3);
  }

  bool passed() const { return pairs_ && _mm_movemask_pd(_mm_castsi128_pd(packets_)) == 0x3; }

private:
  __m128i packets_ = _mm_set1_epi32(-1);
  bool pairs_ = true;
};

}  // namespace tarvensim_core::algorithm::impulse_method
