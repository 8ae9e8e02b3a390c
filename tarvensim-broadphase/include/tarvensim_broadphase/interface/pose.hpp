#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace tarvensim_broadphase::interface {

/// q·v with Eigen's operations in Eigen's order (the same bits as `q * v`):
/// u = 2 (q_xyz × v), q·v = v + q_w u + q_xyz × u. Written out so that it is
/// inlined: GCC leaves Eigen's version out of line, and its result then comes back
/// through memory one float at a time and is read back as a pair (a stalled load).
inline Eigen::Vector3f rotate(const Eigen::Quaternionf& q, const Eigen::Vector3f& v) {
  const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
  float u0 = y * v.z() - z * v.y();
  float u1 = z * v.x() - x * v.z();
  float u2 = x * v.y() - y * v.x();
  u0 += u0;
  u1 += u1;
  u2 += u2;
  return {v.x() + w * u0 + (y * u2 - z * u1), v.y() + w * u1 + (z * u0 - x * u2),
          v.z() + w * u2 + (x * u1 - y * u0)};
}

/// A rigid placement: unit rotation (stored x, y, z, w) then translation.
struct Pose {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();

  /// Composition a∘b: rotation q_a·q_b, translation t_a + q_a·t_b.
  Pose operator*(const Pose& local) const {
    return Pose{rotation * local.rotation, translation + rotate(rotation, local.translation)};
  }
  Eigen::Vector3f apply(const Eigen::Vector3f& p) const { return translation + rotate(rotation, p); }
};

/// The unit quaternion of a rotation matrix m, with trace t = m00 + m11 + m22:
///   t > 0:              s = 2√(t + 1),             q = ((m21 − m12)/s, (m02 − m20)/s, (m10 − m01)/s, s/4)
///   m00 largest:        s = 2√(1 + m00 − m11 − m22), q = (s/4, (m01 + m10)/s, (m02 + m20)/s, (m21 − m12)/s)
///   m11 largest:        s = 2√(1 + m11 − m00 − m22), q = ((m01 + m10)/s, s/4, (m12 + m21)/s, (m02 − m20)/s)
///   otherwise:          s = 2√(1 + m22 − m00 − m11), q = ((m02 + m20)/s, (m12 + m21)/s, s/4, (m10 − m01)/s)
Eigen::Quaternionf rotation_to_quaternion(const Eigen::Matrix3f& m);

/// `rotation_to_quaternion(eᵀ)`, with each entry of eᵀ read from e in place (no transposed
/// copy is made): the same operations on the same values.
Eigen::Quaternionf transposed_rotation_to_quaternion(const Eigen::Matrix3f& e);

}  // namespace tarvensim_broadphase::interface
