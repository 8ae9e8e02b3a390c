#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

/// The monotonic clock (CLOCK_MONOTONIC, as `std::chrono::steady_clock` reads it), read cheaply for
/// timing short spans of work such as one step. Where the processor's time-stamp counter runs at a
/// constant rate and the kernel keeps time by it, a reading is the counter scaled to nanoseconds, t
/// = t₀ + (c − c₀) · r, with (t₀, c₀) a reading of both and r the rate measured between two such
/// readings at least `calibration_span` apart; until then, and wherever the counter cannot be
/// trusted, a reading is CLOCK_MONOTONIC itself. A counter reading costs under half of a
/// CLOCK_MONOTONIC one, which orders the counter against the loads around it and converts it under
/// the kernel's sequence lock.
///
/// Spans between two readings are right to the rate's error, some parts in 10⁵ (the kernel slews
/// its clock for NTP; the counter does not follow): subtract readings of this clock only from each
/// other, since its instants drift from steady_clock's by that much of the time since the rate was
/// measured.
namespace tarven_utils::cycle_clock {

/// How far apart the two readings that measure the counter's rate are at least: their jitter (tens of
/// nanoseconds) over this span adds a few parts in a million to the rate's error.
inline constexpr std::chrono::milliseconds calibration_span{10};

namespace detail {

/// The counter's origin and rate; written once, before `rate_ready` is set.
struct CounterRate {
  std::int64_t base_ns = 0;
  std::uint64_t base_ticks = 0;
  double ns_per_tick = 0.0;
};

extern CounterRate rate;
extern std::atomic<bool> rate_ready;

/// A CLOCK_MONOTONIC reading that also takes the rate's readings while the rate is not known and
/// the counter is not found untrusted.
std::chrono::steady_clock::time_point calibrating_now();

}  // namespace detail

/// The current instant, on steady_clock's time line to the rate's error.
inline std::chrono::steady_clock::time_point now() {
#if defined(__x86_64__)
  if (detail::rate_ready.load(std::memory_order_acquire)) {
    const auto ticks = static_cast<std::int64_t>(__rdtsc() - detail::rate.base_ticks);
    const auto ns = detail::rate.base_ns +
                    static_cast<std::int64_t>(static_cast<double>(ticks) * detail::rate.ns_per_tick);
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
  }
#endif
  return detail::calibrating_now();
}

}  // namespace tarven_utils::cycle_clock
