#pragma once

// Random numbers drawn from the one seeded generator of a run. The conversions are
// spelled out so that a seed gives the same numbers with every standard library.

#include <cstdint>
#include <random>

namespace coacd {

/// Uniform in [0, 1): the generator's 32 bits scaled by 2^-32.
inline double uniform01(std::mt19937& rng) { return static_cast<double>(rng()) * 0x1p-32; }

}  // namespace coacd
