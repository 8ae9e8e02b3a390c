#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace tarvensim_broadphase::interface {

/// A rigid placement: unit rotation (stored x, y, z, w) then translation.
struct Pose {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();

  /// Composition a∘b: rotation q_a·q_b, translation t_a + q_a·t_b.
  Pose operator*(const Pose& local) const {
    return Pose{rotation * local.rotation, translation + rotation * local.translation};
  }
  Eigen::Vector3f apply(const Eigen::Vector3f& p) const { return translation + rotation * p; }
};

/// The unit quaternion of a rotation matrix m, with trace t = m00 + m11 + m22:
///   t > 0:              s = 2√(t + 1),             q = ((m21 − m12)/s, (m02 − m20)/s, (m10 − m01)/s, s/4)
///   m00 largest:        s = 2√(1 + m00 − m11 − m22), q = (s/4, (m01 + m10)/s, (m02 + m20)/s, (m21 − m12)/s)
///   m11 largest:        s = 2√(1 + m11 − m00 − m22), q = ((m01 + m10)/s, s/4, (m12 + m21)/s, (m02 − m20)/s)
///   otherwise:          s = 2√(1 + m22 − m00 − m11), q = ((m02 + m20)/s, (m12 + m21)/s, s/4, (m10 − m01)/s)
Eigen::Quaternionf rotation_to_quaternion(const Eigen::Matrix3f& m);

}  // namespace tarvensim_broadphase::interface
