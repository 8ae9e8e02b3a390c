/*
 * Plain scalar dot product; a's length sets the count, so b must be at least as long. Empty a
 * gives 0.
 */
#pragma once

#include <cstddef>
#include <span>

namespace tarvensim_core::algorithm::impulse_method::solver::span_math {

/// a·b, summed in index order.
inline float dot(std::span<const float> a, std::span<const float> b) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::span_math
