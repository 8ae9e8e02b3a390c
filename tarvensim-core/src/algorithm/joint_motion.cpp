#include "tarvensim_core/algorithm/joint_motion.hpp"

#include <cmath>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/joint/calc_spherical.hpp"
#include "velkora_math/mat3_columns.hpp"

namespace tarvensim_core::algorithm::forward_kinematics {

namespace {

using model::joint::LowJointKind;
using velkora_math::spatial::spatial_vec::Motion;
using velkora_math::spatial::spatial_vec::SpatialVector;
using velkora_math::spatial::transform::PluckerTransform;

/// E_J = Rᵀ for the rotation R = c·1 + s[a]× + (1 − c) a aᵀ by angle q about the
/// unit axis a. Each entry is written in the form below so that the diagonal
/// keeps a² + c(1 − a²) exactly; at q = 0 no trigonometry is done. Column j of E_J
/// is row j of R, written by whole packets (the next product reads it so).
Eigen::Matrix3f hinge_rotation(const Eigen::Vector3f& a, float q) {
  if (q == 0.0f) return Eigen::Matrix3f::Identity();
  const float s = std::sin(q);
  const float c = std::cos(q);
  const float x = a.x(), y = a.y(), z = a.z();
  const float t = 1.0f - c;
  using velkora_math::packet_lanes::of_three;
  const auto row_0 = of_three(x * x + c * (1.0f - x * x), t * x * y - s * z, t * x * z + s * y);
  const auto row_1 = of_three(t * x * y + s * z, y * y + c * (1.0f - y * y), t * y * z - s * x);
  const auto row_2 = of_three(t * x * z - s * y, t * y * z + s * x, z * z + c * (1.0f - z * z));
  return velkora_math::Mat3Columns::from_raw(row_0, row_1, row_2).to_matrix();
}

/// The quaternion (x, y, z, w) of a spherical joint's block, as stored.
Eigen::Quaternionf stored_quaternion(std::span<const float> q) { return Eigen::Quaternionf(q[3], q[0], q[1], q[2]); }

[[noreturn]] void unknown_kind(const model::joint::LowJoint& joint) {
  tarven_utils::fault(fmt::format("unknown joint kind {}", static_cast<int>(joint.kind)));
}

}  // namespace

PluckerTransform joint_transform(const model::joint::LowJoint& joint, std::span<const float> q) {
  switch (joint.kind) {
    case LowJointKind::Hinge:
      return {hinge_rotation(joint.axis, q[0]), Eigen::Vector3f::Zero()};
    case LowJointKind::Slide:
      return {Eigen::Matrix3f::Identity(), q[0] * joint.axis};
    case LowJointKind::Spherical:
      return model::joint::calc_spherical(stored_quaternion(q), Eigen::Vector3f::Zero()).first;
    case LowJointKind::Translation:
      return {Eigen::Matrix3f::Identity(), Eigen::Vector3f(q[0], q[1], q[2])};
  }
  unknown_kind(joint);
}

SpatialVector<Motion> joint_velocity(const model::joint::LowJoint& joint, std::span<const float> qd) {
  const Eigen::Vector3f zero = Eigen::Vector3f::Zero();
  switch (joint.kind) {
    case LowJointKind::Hinge:
      return SpatialVector<Motion>::from_parts(qd[0] * joint.axis, zero);
    case LowJointKind::Slide:
      return SpatialVector<Motion>::from_parts(zero, qd[0] * joint.axis);
    case LowJointKind::Spherical:
      return SpatialVector<Motion>::from_parts(Eigen::Vector3f(qd[0], qd[1], qd[2]), zero);
    case LowJointKind::Translation:
      return SpatialVector<Motion>::from_parts(zero, Eigen::Vector3f(qd[0], qd[1], qd[2]));
  }
  unknown_kind(joint);
}

}  // namespace tarvensim_core::algorithm::forward_kinematics
