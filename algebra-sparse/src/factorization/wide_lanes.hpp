#pragma once

// Lane masks for the 256-bit (AVX2) kernels of the factorisation: the first `count` lanes of
// a packet of eight, for masked loads, stores and blends, and the load they serve.

#include <cstdint>

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::factorization::detail {

/// The packet loaded from kLeadingLanes + 8 − count has its lanes g < count set.
inline constexpr std::int32_t kLeadingLanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

/// Lanes g < count set, for 0 ≤ count ≤ 8.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256i leading_lanes(std::uint64_t count) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLeadingLanes + 8 - count));
}

/// The packet at p: all eight lanes when Full, else only the `loaded` ones (the others 0).
template <bool Full>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline __m256 load_lanes(const float* p, __m256i loaded) {
  if constexpr (Full)
    return _mm256_loadu_ps(p);
  else
    return _mm256_maskload_ps(p, loaded);
}

}  // namespace algebra_sparse::factorization::detail
