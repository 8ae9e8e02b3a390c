#include "tarven_utils/cycle_clock.hpp"

#include <time.h>

#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tarven_utils::cycle_clock {

namespace detail {
CounterRate rate;
std::atomic<bool> rate_ready{false};
}  // namespace detail

namespace {

std::int64_t monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

#if defined(__x86_64__)

/// The counter runs at one rate whatever the core's clock and sleep state (CPUID's
/// invariant-counter bit), and the kernel keeps time by it, having found it in step across cores.
bool counter_trusted() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0x80000007, &eax, &ebx, &ecx, &edx) == 0 || (edx & (1u << 8)) == 0) return false;
  std::ifstream source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
  std::string name;
  return static_cast<bool>(source >> name) && name == "tsc";
}

/// CLOCK_MONOTONIC with the counter read just before and just after it.
struct PairedReading {
  std::int64_t ns;
  std::uint64_t ticks_before;
  std::uint64_t ticks_after;
};

std::uint64_t bracket(const PairedReading& r) { return r.ticks_after - r.ticks_before; }

constexpr std::int64_t calibration_ns = std::chrono::nanoseconds(calibration_span).count();

PairedReading paired_reading() {
  const std::uint64_t before = __rdtsc();
  const std::int64_t ns = monotonic_ns();
  return {ns, before, __rdtsc()};
}

/// The rate's readings so far; taken by one thread at a time.
struct Calibration {
  std::mutex mutex;
  std::optional<bool> trusted;
  std::optional<PairedReading> first;
};

Calibration& calibration() {
  static Calibration state;
  return state;
}

/// Set once the counter is found untrusted: from then on a reading is CLOCK_MONOTONIC alone, with
/// no counter readings around it and no lock (on a guest whose kernel keeps time by kvm-clock, every
/// reading took both).
std::atomic<bool> counter_untrusted{false};

/// Measures the rate from `first` to `last` when they are far enough apart for their brackets: the
/// counter readings on either side of each take in whatever came between them (an interrupt, or a
/// tool such as valgrind slowing the call), so the two brackets together must stay under 1e-3 of
/// the span, which bounds the rate's error by that.
bool measure_rate(const PairedReading& first, const PairedReading& last) {
  const auto span_ns = last.ns - first.ns;
  if (span_ns < calibration_ns || last.ticks_before <= first.ticks_after) {
    return false;
  }
  const std::uint64_t span_ticks = last.ticks_before - first.ticks_after;
  const std::uint64_t brackets = bracket(first) + bracket(last);
  if (brackets * 1'000 > span_ticks) return false;
  const auto midpoint = [](const PairedReading& r) {
    return r.ticks_before + (r.ticks_after - r.ticks_before) / 2;
  };
  detail::rate = {last.ns, midpoint(last),
                  static_cast<double>(span_ns) / static_cast<double>(midpoint(last) - midpoint(first))};
  detail::rate_ready.store(true, std::memory_order_release);
  return true;
}

#endif

}  // namespace

namespace detail {

std::chrono::steady_clock::time_point calibrating_now() {
#if defined(__x86_64__)
  if (counter_untrusted.load(std::memory_order_relaxed)) {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(monotonic_ns()));
  }
  const PairedReading reading = paired_reading();
  Calibration& state = calibration();
  // Whoever holds the lock measures; the others (and a child forked while it was held) keep reading
  // CLOCK_MONOTONIC.
  std::unique_lock lock(state.mutex, std::try_to_lock);
  if (lock.owns_lock()) {
    if (!state.trusted) {
      state.trusted = counter_trusted();
      counter_untrusted.store(!*state.trusted, std::memory_order_relaxed);
    }
    // A reading that found the rate unknown may get here after another measured it; the rate,
    // read by every thread from then on, is written only once.
    if (*state.trusted && !rate_ready.load(std::memory_order_relaxed)) {
      const bool measured = state.first && measure_rate(*state.first, reading);
      // Within the first span a tighter reading becomes the origin; after it the origin stays and
      // the span grows until the brackets fit it.
      if (!measured && (!state.first || (reading.ns - state.first->ns < calibration_ns &&
                                         bracket(reading) < bracket(*state.first)))) {
        state.first = reading;
      }
    }
  }
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(reading.ns));
#else
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(monotonic_ns()));
#endif
}

}  // namespace detail

}  // namespace tarven_utils::cycle_clock
