#pragma once

// Small four-lane helpers shared by the pair testers: rotation matrices built from
// unit quaternions, relative rotations, the mask of the lanes that hold a pair and
// clamping.

#include <cstddef>
#include <cstdint>

#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::common {

/// A 3×3 matrix per lane, stored by columns.
struct Mat3x4 {
  wide::Vec3x4 col0, col1, col2;

  /// R(q) for a unit quaternion (x, y, z, w); column j is the image of local axis j.
  static Mat3x4 from_quaternion(const wide::QuatX4& q);

  /// R(q/|q|) evaluated in double and rounded once per entry, for the frames whose
  /// axes become contact normals (planes): each column is unit to rounding, and a
  /// quarter turn whose two components are one float gives exact axes, where the
  /// single-precision 1 − 2(x² + z²) leaves 2⁻²⁴-sized tilts. With s = |q|²:
  ///   col0 = (w² + x² − y² − z², 2(xy + zw), 2(xz − yw)) / s
  ///   col1 = (2(xy − zw), w² − x² + y² − z², 2(yz + xw)) / s
  ///   col2 = (2(xz + yw), 2(yz − xw), w² − x² − y² + z²) / s
  /// The zero quaternion gives the identity.
  static Mat3x4 from_quaternion_rounded(const wide::QuatX4& q);
  /// `from_quaternion_rounded(q).col1` with its bits in lanes 0 … lanes − 1, zero in the
  /// others: the normal of a plane, all that most plane testers read of its frame, in the
  /// lanes that hold a pair (a third of the matrix's divisions in each of those alone).
  static wide::Vec3x4 rounded_y_axis(const wide::QuatX4& q, std::size_t lanes);

  /// R·v = (col0·v.x + col1·v.y) + col2·v.z
  wide::Vec3x4 apply(const wide::Vec3x4& v) const { return col0 * v.x + col1 * v.y + col2 * v.z; }

  /// Rᵀ·v = (col0·v, col1·v, col2·v)
  wide::Vec3x4 apply_transpose(const wide::Vec3x4& v) const {
    return {wide::dot(col0, v), wide::dot(col1, v), wide::dot(col2, v)};
  }
};

/// aᵀ·b: with a and b two orientations in one frame, b expressed in a's frame.
Mat3x4 transpose_mul(const Mat3x4& a, const Mat3x4& b);

/// conj(a)·b, the Hamilton product of the conjugate of a with b: with a and b two
/// orientations in one frame, b expressed in a's frame.
wide::QuatX4 conjugate_mul(const wide::QuatX4& a, const wide::QuatX4& b);

/// Set in lane i exactly when i < pair_count.
wide::M32x4 lanes_below(std::size_t pair_count);

/// Faults with "pair count {pair_count} out of range" unless pair_count < limit: the
/// testers that keep lane indices in narrower integers refuse counts they cannot hold.
void require_pair_count_below(std::size_t pair_count, std::uint64_t limit);

/// max(min(x, hi), lo) per lane.
inline wide::F32x4 clamp(wide::F32x4 x, wide::F32x4 lo, wide::F32x4 hi) { return wide::max(wide::min(x, hi), lo); }

/// The unit vector of each lane, n/|n|, where |n| > threshold; `fallback` elsewhere.
wide::Vec3x4 normalize_or(const wide::Vec3x4& n, float threshold, const wide::Vec3x4& fallback);

/// copysign(1, x) per lane: +1 for +0 and −1 for −0.
wide::F32x4 sign_bit_sign(wide::F32x4 x);

/// |v|² per lane.
inline wide::F32x4 length_squared(const wide::Vec3x4& v) { return wide::dot(v, v); }

/// |v| per lane.
inline wide::F32x4 length(const wide::Vec3x4& v) { return wide::sqrt(wide::dot(v, v)); }

/// v / s per lane and component (exact division).
inline wide::Vec3x4 divide(const wide::Vec3x4& v, wide::F32x4 s) { return {v.x / s, v.y / s, v.z / s}; }

}  // namespace phys_collision::collision_tasks::common
