#pragma once

// Four-lane 32-bit float and mask values: the lane type of every four-pair test.
//
// Arithmetic is IEEE single precision per lane, so a lane's result equals the scalar
// evaluation of the same expression. Masks hold all ones (true) or zero per lane, as
// the comparisons produce them. `min`/`max` ignore a NaN operand like the scalar
// `tarven_utils::fmin`/`fmax` (NaN only when both lanes are NaN); the hardware min/max
// instructions would return the second operand instead.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tarven_utils/x86_lanes.hpp"

namespace phys_collision::wide {

using RawF32x4 = float __attribute__((vector_size(16)));
using RawI32x4 = std::int32_t __attribute__((vector_size(16)));

/// Four lane masks, each all ones (set) or zero (clear).
struct M32x4 {
  RawI32x4 v{0, 0, 0, 0};

  M32x4() = default;
  explicit M32x4(RawI32x4 raw) : v(raw) {}

  static M32x4 from_lanes(bool l0, bool l1, bool l2, bool l3) {
    return M32x4(RawI32x4{-std::int32_t{l0}, -std::int32_t{l1}, -std::int32_t{l2}, -std::int32_t{l3}});
  }
  static M32x4 all_true() { return M32x4(RawI32x4{-1, -1, -1, -1}); }

  bool lane(std::size_t i) const { return v[i] != 0; }
  /// The lane as its 32-bit pattern: 0xFFFFFFFF when set, 0 when clear.
  std::uint32_t bits(std::size_t i) const { return static_cast<std::uint32_t>(v[i]); }
  void set(std::size_t i, bool on) { v[i] = on ? -1 : 0; }

  bool any() const { return (v[0] | v[1] | v[2] | v[3]) != 0; }
  bool all() const { return (v[0] & v[1] & v[2] & v[3]) == -1; }

  friend M32x4 operator&(M32x4 a, M32x4 b) { return M32x4(a.v & b.v); }
  friend M32x4 operator|(M32x4 a, M32x4 b) { return M32x4(a.v | b.v); }
  friend M32x4 operator^(M32x4 a, M32x4 b) { return M32x4(a.v ^ b.v); }
  friend M32x4 operator~(M32x4 a) { return M32x4(~a.v); }
};

/// Four 32-bit floats, lane 0 first, 16-byte aligned.
struct F32x4 {
  RawF32x4 v{0.0f, 0.0f, 0.0f, 0.0f};

  F32x4() = default;
  explicit F32x4(RawF32x4 raw) : v(raw) {}
  F32x4(float l0, float l1, float l2, float l3) : v{l0, l1, l2, l3} {}

  static F32x4 splat(float value) { return F32x4(RawF32x4{value, value, value, value}); }

  float operator[](std::size_t i) const { return v[i]; }
  void set(std::size_t i, float value) { v[i] = value; }

  friend F32x4 operator+(F32x4 a, F32x4 b) { return F32x4(a.v + b.v); }
  friend F32x4 operator-(F32x4 a, F32x4 b) { return F32x4(a.v - b.v); }
  friend F32x4 operator*(F32x4 a, F32x4 b) { return F32x4(a.v * b.v); }
  friend F32x4 operator/(F32x4 a, F32x4 b) { return F32x4(a.v / b.v); }
  friend F32x4 operator+(F32x4 a, float b) { return a + splat(b); }
  friend F32x4 operator-(F32x4 a, float b) { return a - splat(b); }
  friend F32x4 operator*(F32x4 a, float b) { return a * splat(b); }
  friend F32x4 operator/(F32x4 a, float b) { return a / splat(b); }
  friend F32x4 operator+(float a, F32x4 b) { return splat(a) + b; }
  friend F32x4 operator-(float a, F32x4 b) { return splat(a) - b; }
  friend F32x4 operator*(float a, F32x4 b) { return splat(a) * b; }
  friend F32x4 operator/(float a, F32x4 b) { return splat(a) / b; }
  friend F32x4 operator-(F32x4 a) { return F32x4(-a.v); }

  F32x4& operator+=(F32x4 b) { return *this = *this + b; }
  F32x4& operator-=(F32x4 b) { return *this = *this - b; }
  F32x4& operator*=(F32x4 b) { return *this = *this * b; }
  F32x4& operator/=(F32x4 b) { return *this = *this / b; }

  friend M32x4 operator<(F32x4 a, F32x4 b) { return M32x4(a.v < b.v); }
  friend M32x4 operator<=(F32x4 a, F32x4 b) { return M32x4(a.v <= b.v); }
  friend M32x4 operator>(F32x4 a, F32x4 b) { return M32x4(a.v > b.v); }
  friend M32x4 operator>=(F32x4 a, F32x4 b) { return M32x4(a.v >= b.v); }
  friend M32x4 operator==(F32x4 a, F32x4 b) { return M32x4(a.v == b.v); }
  friend M32x4 operator!=(F32x4 a, F32x4 b) { return M32x4(a.v != b.v); }
};

/// Lane-wise `mask ? if_set : if_clear`.
inline F32x4 select(M32x4 mask, F32x4 if_set, F32x4 if_clear) {
  return F32x4(mask.v ? if_set.v : if_clear.v);
}

inline M32x4 is_nan(F32x4 a) { return a != a; }

/// Lane-wise minimum; a NaN operand is ignored (tarven_utils::fmin per lane).
inline F32x4 min(F32x4 a, F32x4 b) {
  return select(is_nan(a), b, select(is_nan(b), a, select(b < a, b, a)));
}

/// Lane-wise maximum; a NaN operand is ignored (tarven_utils::fmax per lane).
inline F32x4 max(F32x4 a, F32x4 b) {
  return select(is_nan(a), b, select(is_nan(b), a, select(a < b, b, a)));
}

/// Lane-wise |a|: the sign bit cleared, as `std::fabs` does (NaNs too).
inline F32x4 abs(F32x4 a) {
  constexpr RawI32x4 kMagnitude{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
  return F32x4(std::bit_cast<RawF32x4>(std::bit_cast<RawI32x4>(a.v) & kMagnitude));
}

/// Correctly rounded square root per lane, one packet instruction (`sqrtps`; NEON's `fsqrt`
/// through the lane header elsewhere): taken lane by lane, `std::sqrt` tests each operand
/// for `errno`, and the four roots and their shuffles cost several times the packet's root.
inline F32x4 sqrt(F32x4 a) { return F32x4(_mm_sqrt_ps(a.v)); }

}  // namespace phys_collision::wide
