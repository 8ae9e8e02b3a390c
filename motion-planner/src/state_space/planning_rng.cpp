#include "motion_planner/state_space/planning_rng.hpp"

#include <bit>

#include "tarven_utils/fault.hpp"

namespace motion_planner::state_space {

namespace {

/// The next word of range_index's draw: the upper 32 bits of next() when W = 2³², else next().
std::uint64_t draw_word(PlanningRng& rng, bool narrow) { return narrow ? rng.next() >> 32 : rng.next(); }

}  // namespace

PlanningRng PlanningRng::seed_from(std::uint64_t seed) {
  PlanningRng rng;
  for (std::uint64_t k = 1; k <= 4; ++k) {
    std::uint64_t z = seed + k * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    rng.s_[k - 1] = z ^ (z >> 31);
  }
  return rng;
}

std::uint64_t PlanningRng::next() {
  auto& s = s_;
  const std::uint64_t result = std::rotl(s[0] + s[3], 23) + s[0];
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = std::rotl(s[3], 45);
  return result;
}

float PlanningRng::unit_float() { return static_cast<float>(next() >> 40) * 0x1.0p-24f; }

float PlanningRng::range_float_inclusive(float lower, float upper) {
  const auto bits = static_cast<std::uint32_t>(0x3F800000u | (next() >> 41));
  const float u = std::bit_cast<float>(bits) - 1.0f;
  const float scaled = (upper - lower) * u;
  return lower + scaled;
}

std::uint64_t PlanningRng::range_index(std::uint64_t low, std::uint64_t high) {
  if (high <= low) tarven_utils::fault("cannot sample empty range");
  using Wide = unsigned __int128;
  const std::uint64_t r = high - low;
  const bool narrow = high < (1ull << 32);
  const unsigned shift = narrow ? 32 : 64;
  const Wide w_full = narrow ? (Wide{1} << 32) : (Wide{1} << 64);
  // p = w·r, candidate = p div W, lo = p mod W; a second word decides a carry.
  const Wide p = Wide{draw_word(*this, narrow)} * r;
  std::uint64_t candidate = static_cast<std::uint64_t>(p >> shift);
  const Wide lo = p & (w_full - 1);
  if (lo > w_full - r) {
    const Wide p2 = Wide{draw_word(*this, narrow)} * r;
    if (lo + (p2 >> shift) >= w_full) candidate += 1;
  }
  return low + candidate;
}

}  // namespace motion_planner::state_space
