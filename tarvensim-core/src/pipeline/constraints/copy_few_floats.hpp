#pragma once

#include <cstdint>

#include <emmintrin.h>

namespace tarvensim_core::pipeline::constraints {

/// to[0 … m) = from[0 … m) for arrays apart: four values to a packet, the last packet
/// ending at the last value (overlapping the one before it), below four in a pair and
/// a single. Not a call to memmove: an articulation's few per-DOF values (a free
/// body's six) cost less than the call.
[[gnu::always_inline]] inline void copy_few_floats(const float* from, std::uint64_t m, float* to) {
  if (m < 4) {
    if ((m & 2) != 0) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
    }
    if ((m & 1) != 0) to[m - 1] = from[m - 1];
    return;
  }
  for (std::uint64_t k = 0; k + 4 < m; k += 4) _mm_storeu_ps(to + k, _mm_loadu_ps(from + k));
  _mm_storeu_ps(to + m - 4, _mm_loadu_ps(from + m - 4));
}

}  // namespace tarvensim_core::pipeline::constraints
