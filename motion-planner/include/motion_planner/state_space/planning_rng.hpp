#pragma once

// The planner's random generator: xoshiro256++ seeded through SplitMix64, with the
// exact draws every reproducible planning run depends on. Never <random>, whose
// distributions differ between standard libraries.

#include <array>
#include <cstdint>

namespace motion_planner::state_space {

class PlanningRng {
public:
  /// s_{k−1} = the k-th SplitMix64 output for state `seed` (k = 1 … 4):
  ///   z = seed + k·0x9E3779B97F4A7C15; z = (z ^ z>>30)·0xBF58476D1CE4E5B9;
  ///   z = (z ^ z>>27)·0x94D049BB133111EB; s = z ^ z>>31.
  static PlanningRng seed_from(std::uint64_t seed);

  /// xoshiro256++: rotl(s0 + s3, 23) + s0, then the state advances.
  std::uint64_t next();
  /// (next() >> 40) · 2⁻²⁴: 24 random bits in [0, 1).
  float unit_float();
  /// lower + (upper − lower)·u with u = float(0x3F800000 | next() >> 41) − 1 (23 bits).
  float range_float_inclusive(float lower, float upper);
  /// An index in [low, high) by the widening-multiply method (one draw, or two when
  /// the first product's low part exceeds W − r). Faults with "cannot sample empty
  /// range" when high ≤ low.
  std::uint64_t range_index(std::uint64_t low, std::uint64_t high);

  const std::array<std::uint64_t, 4>& state() const { return s_; }

private:
  std::array<std::uint64_t, 4> s_{};
};

}  // namespace motion_planner::state_space
