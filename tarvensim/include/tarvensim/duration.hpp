#pragma once

// Simulated and wall-clock spans as whole seconds plus nanoseconds.

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>

namespace tarvensim {

/// Whole seconds plus nanoseconds below one second. Sums and differences are
/// checked: leaving the range faults.
struct Duration {
  std::uint64_t secs = 0;
  std::uint32_t nanos = 0;

  static constexpr std::uint32_t kNanosPerSec = 1'000'000'000;

  /// `secs` s + `nanos` ns, the nanoseconds carried into the seconds (faults
  /// "overflow in Duration::new" when the seconds overflow).
  static Duration make(std::uint64_t secs, std::uint64_t nanos);
  static Duration from_millis(std::uint64_t millis) { return make(millis / 1000, (millis % 1000) * 1'000'000); }

  /// `seconds` widened to 64 bits, nanoseconds rounded to the nearest, ties to
  /// even; none for a negative, NaN or too large value.
  static std::optional<Duration> from_secs_f32(float seconds);

  /// The time elapsed on the monotonic clock between two instants (zero when `end`
  /// is not after `start`).
  static Duration between(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end);

  /// Faults "overflow when adding durations".
  Duration operator+(Duration other) const;
  /// Faults "overflow when subtracting durations" when `other` is longer.
  Duration operator-(Duration other) const;
  Duration& operator+=(Duration other) { return *this = *this + other; }
  Duration& operator-=(Duration other) { return *this = *this - other; }

  /// Seconds first, then nanoseconds.
  auto operator<=>(const Duration&) const = default;
  bool operator==(const Duration&) const = default;
};

}  // namespace tarvensim
