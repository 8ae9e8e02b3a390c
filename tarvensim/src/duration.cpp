/*
 * Builds and combines time spans held as whole seconds plus a nanosecond remainder below one
 * second. Every result keeps that remainder in range by carrying or borrowing a second, and the
 * arithmetic relies on its operands doing the same. Sums that exceed 64-bit seconds and
 * differences below zero fault, while an unusable float gives no value and a reversed pair of time
 * points gives zero.
 */
#include "tarvensim/duration.hpp"

#include <cmath>

#include "tarven_utils/fault.hpp"

namespace tarvensim {

Duration Duration::make(std::uint64_t secs, std::uint64_t nanos) {
  const std::uint64_t carried = nanos / kNanosPerSec;
  if (secs > UINT64_MAX - carried) tarven_utils::fault("overflow in Duration::new");
  return Duration{secs + carried, static_cast<std::uint32_t>(nanos % kNanosPerSec)};
}

std::optional<Duration> Duration::from_secs_f32(float seconds) {
  const double value = static_cast<double>(seconds);
  if (!(value >= 0.0)) return std::nullopt;  // negative or NaN
  // Whole nanoseconds as a double, rounded to nearest with ties to even (the
  // default rounding mode of nearbyint). 2^64 s is the first value out of range.
  const double whole = std::floor(value);
  // Infinity also ends here, since its floor is infinite; casting such a value to 64 bits would be
  // undefined.
  if (whole >= 18446744073709551616.0) return std::nullopt;
  // The float's own error shows at this scale: 0.1f is about 0.10000000149, so it gives 100000001
  // ns.
  const double nanos = std::nearbyint((value - whole) * 1e9);
  return make(static_cast<std::uint64_t>(whole), static_cast<std::uint64_t>(nanos));
}

Duration Duration::between(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
  if (end <= start) return {};
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  return make(0, static_cast<std::uint64_t>(ns));
}

Duration Duration::operator+(Duration other) const {
  if (secs > UINT64_MAX - other.secs) tarven_utils::fault("overflow when adding durations");
  std::uint64_t s = secs + other.secs;
  // Two remainders below one second sum to less than 2e9, which fits 32 bits, and one carry is
  // enough.
  std::uint32_t n = nanos + other.nanos;
  if (n >= kNanosPerSec) {
    if (s == UINT64_MAX) tarven_utils::fault("overflow when adding durations");
    s += 1;
    n -= kNanosPerSec;
  }
  return Duration{s, n};
}

Duration Duration::operator-(Duration other) const {
  if (*this < other) tarven_utils::fault("overflow when subtracting durations");
  std::uint64_t s = secs - other.secs;
  std::uint32_t n = nanos;
  // Borrows a second: 2 s 100 ns minus 1 s 200 ns becomes 0 s and 1000000100 - 200 = 999999900 ns.
  // The comparison above ensures there is a second to borrow.
  if (n < other.nanos) {
    s -= 1;
    n += kNanosPerSec;
  }
  return Duration{s, n - other.nanos};
}

}  // namespace tarvensim
