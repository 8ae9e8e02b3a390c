#pragma once

// Reference 6×6 matrices of the spatial quantities, built straight from the
// textbook definitions, to check the structured operations against.

#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_math/cross_matrix.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace spatial_test {

using Matrix6 = Eigen::Matrix<float, 6, 6>;
using velkora_math::cross_matrix;
using velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;
using velkora_math::spatial::transform::PluckerTransform;

/// X = [[E, 0], [−E [r]×, E]] acting on motion vectors.
inline Matrix6 motion_matrix(const PluckerTransform& x) {
  Matrix6 m = Matrix6::Zero();
  m.topLeftCorner<3, 3>() = x.rotation;
  m.bottomRightCorner<3, 3>() = x.rotation;
  m.bottomLeftCorner<3, 3>() = -x.rotation * cross_matrix(x.translation);
  return m;
}

/// [[J, [h]×], [−[h]×, m·1]].
inline Matrix6 inertia_matrix(const RigidBodyInertia& i) {
  Matrix6 m;
  m << i.inertia.to_matrix(), cross_matrix(i.first_moment), -cross_matrix(i.first_moment),
      i.mass * Eigen::Matrix3f::Identity();
  return m;
}

/// [[A, C], [Cᵀ, L]].
inline Matrix6 inertia_matrix(const ArticulatedBodyInertia& a) {
  Matrix6 m;
  m << a.angular_block.to_matrix(), a.coupling_block, a.coupling_block.transpose(), a.linear_block.to_matrix();
  return m;
}

/// A rotation from an axis (normalised here) and an angle.
inline Eigen::Matrix3f rotation(float angle, Eigen::Vector3f axis) {
  return Eigen::AngleAxisf(angle, axis.normalized()).toRotationMatrix();
}

/// Assorted transforms: identity, pure rotation, pure translation and general ones.
inline std::vector<PluckerTransform> sample_transforms() {
  return {
      PluckerTransform{},
      PluckerTransform{rotation(0.7f, {0, 0, 1}), Eigen::Vector3f::Zero()},
      PluckerTransform{Eigen::Matrix3f::Identity(), Eigen::Vector3f(1.0f, -2.0f, 0.5f)},
      PluckerTransform{rotation(1.3f, {1, 2, 3}), Eigen::Vector3f(0.3f, 0.4f, -1.2f)},
      PluckerTransform{rotation(-2.9f, {-1, 0.5f, 0.2f}), Eigen::Vector3f(-3.0f, 2.0f, 1.0f)},
  };
}

/// A body of mass m with rotational inertia jc about its centre c, as stored:
/// J = J_c − m [c]×[c]×, h = m c.
inline RigidBodyInertia body(float m, const Eigen::Vector3f& c, const Eigen::Matrix3f& jc) {
  RigidBodyInertia i;
  i.mass = m;
  i.first_moment = m * c;
  i.inertia = velkora_math::SymmetricMat3::from_matrix(jc - m * cross_matrix(c) * cross_matrix(c));
  return i;
}

/// A symmetric positive-definite rotational inertia with products of inertia.
inline Eigen::Matrix3f sample_rotational_inertia() {
  Eigen::Matrix3f r = rotation(0.9f, {1, -1, 2});
  return r * Eigen::Vector3f(0.4f, 0.7f, 0.9f).asDiagonal() * r.transpose();
}

}  // namespace spatial_test
