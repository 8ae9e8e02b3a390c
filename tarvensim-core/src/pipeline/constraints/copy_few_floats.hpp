#pragma once

#include <algorithm>
#include <cstdint>

#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::pipeline::constraints {

/// to[0 … m) = from[0 … m) for arrays apart. Up to eight values (a free body's six)
/// without a call: two packets of four, the second ending at the last value
/// (overlapping the first), or below four a pair and a single; more through memmove,
/// whose call costs less than their packets.
[[gnu::always_inline]] inline void copy_few_floats(const float* from, std::uint64_t m, float* to) {
  if (m > 8) {
    std::copy_n(from, m, to);
    return;
  }
  if (m >= 4) {
    _mm_storeu_ps(to, _mm_loadu_ps(from));
    _mm_storeu_ps(to + m - 4, _mm_loadu_ps(from + m - 4));
    return;
  }
  if ((m & 2) != 0) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
  }
  if ((m & 1) != 0) to[m - 1] = from[m - 1];
}

}  // namespace tarvensim_core::pipeline::constraints
