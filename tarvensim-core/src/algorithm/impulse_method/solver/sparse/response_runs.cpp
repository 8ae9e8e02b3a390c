/*
 * Adds a scaled run to x eight floats at a time, with a scalar tail: count 27 takes three packets,
 * then three single entries. The CPU must support AVX2.
 */
#include "response_runs.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

TARVEN_TARGET_AVX2 void add_run_wide(const float* values, std::uint64_t count, float delta, float* x) {
  const __m256 d = _mm256_set1_ps(delta);
  std::uint64_t k = 0;
  for (; k + 8 <= count; k += 8)
    _mm256_storeu_ps(x + k, _mm256_add_ps(_mm256_loadu_ps(x + k), _mm256_mul_ps(d, _mm256_loadu_ps(values + k))));
  for (; k < count; ++k) x[k] += delta * values[k];
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse
