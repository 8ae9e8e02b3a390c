#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include <Eigen/Core>

#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"

namespace tarvensim_core::pipeline::constraints::joint::limit {

/// Whether a limit with this force model is applied as an explicit spring force
/// rather than a constraint row: a spring or impedance model without positive
/// damping c, since a row's parameters divide by c. Impedance qualifies only with
/// a curve flat at zero (|d0| < 0.001 and min(width, |dmax − d0|) < 0.001);
/// `Hard` never does. Inline: asked twice a step for every limit, most of them `Hard`.
inline bool is_force_handled(const model::constraint::ConstraintForceModel& force) {
  using model::constraint::ConstraintForceKind;
  const bool undamped = !(force.params[1] > 0.0f);
  switch (force.kind) {
    case ConstraintForceKind::Hard:
      return false;
    case ConstraintForceKind::ForceSpring:
    case ConstraintForceKind::AccelerationSpring:
      return undamped;
    case ConstraintForceKind::Impedance: {
      const float d0 = force.params[2];
      const float dmax = force.params[3];
      const float width = force.params[4];
      return undamped && std::fabs(d0) < 0.001f && tarven_utils::fmin(width, std::fabs(dmax - d0)) < 0.001f;
    }
  }
  return false;
}

/// Violation of the range [lower, upper] at position q: q − lower below it,
/// q − upper above it, 0 inside. Negative means the lower bound is violated.
/// Inline, like the one below: asked for every limit of a step.
inline float soft_violation(float q, float lower, float upper) {
  if (q < lower) return q - lower;
  if (q > upper) return q - upper;
  return 0.0f;
}

/// The violation of a hard limit: as `soft_violation`, but only while the joint
/// keeps moving further out (v ≤ 0 below the range, v ≥ 0 above it).
inline float hard_violation(float q, float v, float lower, float upper) {
  if (q < lower && v <= 0.0f) return q - lower;
  if (q > upper && v >= 0.0f) return q - upper;
  return 0.0f;
}

/// The rotation of a spherical joint as one angle about one axis.
struct SphericalPose {
  bool valid = false;
  /// Unit rotation axis (joint frame).
  Eigen::Vector3f axis = Eigen::Vector3f::Zero();
  /// Rotation angle in [0, π].
  float angle = 0.0f;
  /// ω · axis.
  float axial_velocity = 0.0f;
};

/// The pose of the spherical joint whose quaternion (x, y, z, w) starts at
/// `dof_pos_index` and angular velocity at `dof_vel_index`. With w < 0 the vector
/// part is negated (the same rotation); then angle = 2 atan2(|xyz|, |w|) and
/// axis = xyz / |xyz|. A zero vector part (the identity) is not valid. Indices
/// outside the arrays fault.
SphericalPose get_spherical_pos_vel(std::span<const float> positions, std::span<const float> velocities,
                                    std::uint64_t dof_vel_index, std::uint64_t dof_pos_index);

}  // namespace tarvensim_core::pipeline::constraints::joint::limit
