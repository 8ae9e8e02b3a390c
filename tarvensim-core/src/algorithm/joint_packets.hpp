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

/// X_J of a joint of kind `Kind` at its position block `q`, for a pass that has taken the
/// joint's kind apart already (each kind's pass then keeps X_J in registers).
template <model::joint::LowJointKind Kind>
[[gnu::always_inline]] inline TransformPackets joint_transform_of(const model::joint::LowJoint& joint,
                                                                  std::span<const float> q) {
  using model::joint::LowJointKind;
  using velkora_math::Mat3Columns;
  using velkora_math::spatial::spatial_vec::packet_of;
  const Eigen::Vector4f zero = Eigen::Vector4f::Zero();
  if constexpr (Kind == LowJointKind::Hinge) {
    return {hinge_rotation(joint.axis, q[0]), zero};
  } else if constexpr (Kind == LowJointKind::Slide) {
    return {Mat3Columns::of(Eigen::Matrix3f::Identity()), packet_of(q[0] * joint.axis)};
  } else if constexpr (Kind == LowJointKind::Spherical) {
    return TransformPackets::of(
        model::joint::calc_spherical(Eigen::Quaternionf(q[3], q[0], q[1], q[2]), Eigen::Vector3f::Zero()).first);
  } else {
    static_assert(Kind == LowJointKind::Translation);
    return {Mat3Columns::of(Eigen::Matrix3f::Identity()), packet_of(Eigen::Vector3f(q[0], q[1], q[2]))};
  }
}

/// v_J of a joint of kind `Kind` at its velocity block `qd`.
template <model::joint::LowJointKind Kind>
[[gnu::always_inline]] inline SpatialPackets<Motion> joint_velocity_of(const model::joint::LowJoint& joint,
                                                                       std::span<const float> qd) {
  using model::joint::LowJointKind;
  using velkora_math::spatial::spatial_vec::packet_of;
  const Eigen::Vector4f zero = Eigen::Vector4f::Zero();
  if constexpr (Kind == LowJointKind::Hinge) {
    return {packet_of(qd[0] * joint.axis), zero};
  } else if constexpr (Kind == LowJointKind::Slide) {
    return {zero, packet_of(qd[0] * joint.axis)};
  } else if constexpr (Kind == LowJointKind::Spherical) {
    return {packet_of(Eigen::Vector3f(qd[0], qd[1], qd[2])), zero};
  } else {
    static_assert(Kind == LowJointKind::Translation);
    return {zero, packet_of(Eigen::Vector3f(qd[0], qd[1], qd[2]))};
  }
}

/// X_J of `joint` at its position block `q` (see joint_transform).
[[gnu::always_inline]] inline TransformPackets joint_transform(const model::joint::LowJoint& joint,
                                                               std::span<const float> q) {
  using model::joint::LowJointKind;
  switch (joint.kind) {
    case LowJointKind::Hinge:
      return joint_transform_of<LowJointKind::Hinge>(joint, q);
    case LowJointKind::Slide:
      return joint_transform_of<LowJointKind::Slide>(joint, q);
    case LowJointKind::Spherical:
      return joint_transform_of<LowJointKind::Spherical>(joint, q);
    case LowJointKind::Translation:
      return joint_transform_of<LowJointKind::Translation>(joint, q);
  }
  fault_unknown_kind(joint);
}

/// v_J of `joint` at its velocity block `qd` (see joint_velocity).
[[gnu::always_inline]] inline SpatialPackets<Motion> joint_velocity(const model::joint::LowJoint& joint,
                                                                    std::span<const float> qd) {
  using model::joint::LowJointKind;
  switch (joint.kind) {
    case LowJointKind::Hinge:
      return joint_velocity_of<LowJointKind::Hinge>(joint, qd);
    case LowJointKind::Slide:
      return joint_velocity_of<LowJointKind::Slide>(joint, qd);
    case LowJointKind::Spherical:
      return joint_velocity_of<LowJointKind::Spherical>(joint, qd);
    case LowJointKind::Translation:
      return joint_velocity_of<LowJointKind::Translation>(joint, qd);
  }
  fault_unknown_kind(joint);
}

}  // namespace tarvensim_core::algorithm::forward_kinematics::joint_packets
