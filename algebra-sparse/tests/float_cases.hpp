#pragma once

// Float inputs for the bit-for-bit tests of the packet kernels, and their comparison.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace algebra_sparse_tests {

/// Magnitudes over 2^±20 of both signs, a twentieth of them ±0; with ±∞ and NaN among
/// them when `special`.
inline float random_value(std::mt19937& random, bool special) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const unsigned kind = random() % 40;
  if (kind < 2) return kind == 0 ? 0.0f : -0.0f;
  if (special && kind < 5) return kind == 2 ? inf : kind == 3 ? -inf : std::numeric_limits<float>::quiet_NaN();
  const float magnitude = std::ldexp(std::uniform_real_distribution<float>(1.0f, 2.0f)(random),
                                     std::uniform_int_distribution<int>(-20, 20)(random));
  return random() % 2 == 0 ? magnitude : -magnitude;
}

/// The same bits, or both NaN (a NaN's payload is the processor's).
inline bool same_value(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace algebra_sparse_tests
