#pragma once

// Rotations of four-lane vectors by four-lane unit quaternions q = (x, y, z, w).

#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::in_task {

/// The rotation matrix R(q) by columns; column j is the image of local axis j:
///   col0 = (1 − 2(y² + z²), 2(xy + zw), 2(xz − yw))
///   col1 = (2(xy − zw), 1 − 2(x² + z²), 2(yz + xw))
///   col2 = (2(xz + yw), 2(yz − xw), 1 − 2(x² + y²))
struct RotationX4 {
  wide::Vec3x4 col0, col1, col2;

  explicit RotationX4(const wide::QuatX4& q)
      : col0{1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.z * q.w), 2.0f * (q.x * q.z - q.y * q.w)},
        col1{2.0f * (q.x * q.y - q.z * q.w), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.x * q.w)},
        col2{2.0f * (q.x * q.z + q.y * q.w), 2.0f * (q.y * q.z - q.x * q.w), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)} {}

  /// R·v = (col0·v.x + col1·v.y) + col2·v.z
  wide::Vec3x4 apply(const wide::Vec3x4& v) const { return col0 * v.x + col1 * v.y + col2 * v.z; }

  /// Rᵀ·v: a world vector in the local frame.
  wide::Vec3x4 apply_inverse(const wide::Vec3x4& v) const {
    return {wide::dot(col0, v), wide::dot(col1, v), wide::dot(col2, v)};
  }
};

/// R(q)·v = v + 2w (u × v) + 2 u × (u × v), u = (x, y, z).
inline wide::Vec3x4 rotate(const wide::QuatX4& q, const wide::Vec3x4& v) {
  const wide::Vec3x4 u{q.x, q.y, q.z};
  const wide::Vec3x4 uv = wide::cross(u, v);
  const wide::Vec3x4 uuv = wide::cross(u, uv);
  return v + uv * (2.0f * q.w) + uuv * 2.0f;
}

/// Rᵀ(q)·v: the rotation by the conjugate (−x, −y, −z, w).
inline wide::Vec3x4 rotate_inverse(const wide::QuatX4& q, const wide::Vec3x4& v) {
  return rotate(wide::QuatX4{-q.x, -q.y, -q.z, q.w}, v);
}

/// v / s per lane and component (exact division, not multiplication by 1/s).
inline wide::Vec3x4 divide(const wide::Vec3x4& v, wide::F32x4 s) { return {v.x / s, v.y / s, v.z / s}; }

}  // namespace phys_collision::collision_tasks::in_task
