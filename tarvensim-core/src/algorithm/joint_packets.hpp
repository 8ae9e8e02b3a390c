#pragma once

// X_J and v_J of a joint in packets, always inline: the forward pass keeps them in
// registers (returned from a call they go through memory). joint_transform and joint_velocity
// (joint_motion.hpp) are these, written out.

#include <cmath>
#include <span>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarvensim_core/model/joint/calc_spherical.hpp"
#include "tarvensim_core/model/joint/low_joint.hpp"
#include "velkora_math/mat3_columns.hpp"
#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::algorithm::forward_kinematics::joint_packets {

using velkora_math::spatial::spatial_vec::Motion;
using velkora_math::spatial::spatial_vec::SpatialPackets;
using velkora_math::spatial::transform::TransformPackets;

[[noreturn]] void fault_unknown_kind(const model::joint::LowJoint& joint);

/// E_J = Rᵀ for the rotation R = c·1 + s[a]× + (1 − c) a aᵀ by angle q about the
/// unit axis a. Each entry is written in the form below so that the diagonal
/// keeps a² + c(1 − a²) exactly; at q = 0 no trigonometry is done. Column j of E_J
/// is row j of R.
inline velkora_math::Mat3Columns hinge_rotation(const Eigen::Vector3f& a, float q) {
  if (q == 0.0f) return velkora_math::Mat3Columns::of(Eigen::Matrix3f::Identity());
  const float s = std::sin(q);
  const float c = std::cos(q);
  const float x = a.x(), y = a.y(), z = a.z();
  const float t = 1.0f - c;
  using velkora_math::packet_lanes::of_three;
  const auto row_0 = of_three(x * x + c * (1.0f - x * x), t * x * y - s * z, t * x * z + s * y);
  const auto row_1 = of_three(t * x * y + s * z, y * y + c * (1.0f - y * y), t * y * z - s * x);
  const auto row_2 = of_three(t * x * z - s * y, t * y * z + s * x, z * z + c * (1.0f - z * z));
  return velkora_math::Mat3Columns::from_raw(row_0, row_1, row_2);
}

/// X_J of `joint` at its position block `q` (see joint_transform).
[[gnu::always_inline]] inline TransformPackets joint_transform(const model::joint::LowJoint& joint,
                                                               std::span<const float> q) {
  using model::joint::LowJointKind;
  using velkora_math::Mat3Columns;
  using velkora_math::spatial::spatial_vec::packet_of;
  const Eigen::Vector4f zero = Eigen::Vector4f::Zero();
  switch (joint.kind) {
    case LowJointKind::Hinge:
      return {hinge_rotation(joint.axis, q[0]), zero};
    case LowJointKind::Slide:
      return {Mat3Columns::of(Eigen::Matrix3f::Identity()), packet_of(q[0] * joint.axis)};
    case LowJointKind::Spherical:
      return TransformPackets::of(
          model::joint::calc_spherical(Eigen::Quaternionf(q[3], q[0], q[1], q[2]), Eigen::Vector3f::Zero()).first);
    case LowJointKind::Translation:
      return {Mat3Columns::of(Eigen::Matrix3f::Identity()), packet_of(Eigen::Vector3f(q[0], q[1], q[2]))};
  }
  fault_unknown_kind(joint);
}

/// v_J of `joint` at its velocity block `qd` (see joint_velocity).
[[gnu::always_inline]] inline SpatialPackets<Motion> joint_velocity(const model::joint::LowJoint& joint,
                                                                    std::span<const float> qd) {
  using model::joint::LowJointKind;
  using velkora_math::spatial::spatial_vec::packet_of;
  const Eigen::Vector4f zero = Eigen::Vector4f::Zero();
  switch (joint.kind) {
    case LowJointKind::Hinge:
      return {packet_of(qd[0] * joint.axis), zero};
    case LowJointKind::Slide:
      return {zero, packet_of(qd[0] * joint.axis)};
    case LowJointKind::Spherical:
      return {packet_of(Eigen::Vector3f(qd[0], qd[1], qd[2])), zero};
    case LowJointKind::Translation:
      return {zero, packet_of(Eigen::Vector3f(qd[0], qd[1], qd[2]))};
  }
  fault_unknown_kind(joint);
}

}  // namespace tarvensim_core::algorithm::forward_kinematics::joint_packets
