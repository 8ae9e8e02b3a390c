#pragma once

// A depth search caught in a cycle, stopped where its iterations would have left it.
//
// Past the iterations that ask the hulls' depth bound, a search's step is a function of its
// state alone: the next normal decides the sample, and the sample, the best estimate and the
// simplex decide the next state. A lane whose state after iteration i equals, bit for bit, its
// state after iteration j < i repeats with period p = i − j from then on, so after the last
// iteration N − 1 it holds its state after iteration i + ((N − 1 − i) mod p), and it stops
// there with the result the remaining iterations would have given. Searches that reach the
// iteration limit mostly do so in such a cycle (periods of 1 to 9 iterations, found some 10
// iterations before the limit).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "phys_collision/wide/f32x4.hpp"

namespace phys_collision::collision_tasks::tootbird {

/// Watches four lanes for cycles of up to `MaxPeriod` iterations over states of `Packets`
/// packets, whose first three (the next normal) are compared first.
template <std::size_t Packets, std::size_t MaxPeriod>
class CycleWatch {
 public:
  using State = std::array<wide::RawI32x4, Packets>;

  explicit CycleWatch(std::uint64_t last_iteration) : last_iteration_(last_iteration) {}

  /// Where the caller writes the state after the iteration it is about to observe.
  State& slot() { return ring_[recorded_ % Depth]; }

  /// Compares the state just written to `slot()` after iteration `iteration` with the kept
  /// ones in the lanes of `running`, keeps it, and returns the lanes that stop now.
  wide::M32x4 observe(std::uint64_t iteration, wide::M32x4 running) {
    const State& state = ring_[recorded_ % Depth];
    wide::M32x4 watching = running & ~timed_;
    const std::size_t kept = recorded_ < MaxPeriod ? recorded_ : MaxPeriod;
    for (std::size_t period = 1; period <= kept && watching.any(); ++period) {
      const State& old = ring_[(recorded_ - period) % Depth];
      wide::M32x4 same = watching & equal(state[0], old[0]) & equal(state[1], old[1]) & equal(state[2], old[2]);
      if (!same.any()) continue;
      for (std::size_t k = 3; k < Packets; ++k) same = same & equal(state[k], old[k]);
      for (std::size_t lane = 0; lane < 4; ++lane) {
        if (same.lane(lane)) stop_at_[lane] = iteration + (last_iteration_ - iteration) % period;
      }
      timed_ = timed_ | same;
      watching = watching & ~same;
    }
    ++recorded_;
    wide::M32x4 stopping;
    if (!(timed_ & running).any()) return stopping;
    for (std::size_t lane = 0; lane < 4; ++lane) stopping.set(lane, timed_.lane(lane) && stop_at_[lane] == iteration);
    return stopping & running;
  }

 private:
  static wide::M32x4 equal(wide::RawI32x4 a, wide::RawI32x4 b) { return wide::M32x4(a == b); }

  /// The state being observed and the `MaxPeriod` before it.
  static constexpr std::size_t Depth = MaxPeriod + 1;

  std::array<State, Depth> ring_;
  std::uint64_t recorded_ = 0;
  std::uint64_t last_iteration_;
  std::array<std::uint64_t, 4> stop_at_{};
  wide::M32x4 timed_;
};

/// A packet's bits, for the watch's bit-for-bit comparison.
inline wide::RawI32x4 packet_bits(wide::F32x4 packet) { return std::bit_cast<wide::RawI32x4>(packet.v); }

}  // namespace phys_collision::collision_tasks::tootbird
