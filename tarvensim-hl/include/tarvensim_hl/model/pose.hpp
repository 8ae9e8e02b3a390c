#pragma once

// A rigid placement of a frame in another: a unit quaternion (stored x, y, z, w)
// and a position, mapping a local point p to q·p + position.

#include <Eigen/Geometry>

#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_hl::model {

struct Pose {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f position = Eigen::Vector3f::Zero();

  /// This placement after `local`: (q·q_local, p + q·p_local).
  Pose operator*(const Pose& local) const { return {rotation * local.rotation, position + rotation * local.position}; }
  /// (q⁻¹, −q⁻¹·p).
  Pose inverse() const {
    const Eigen::Quaternionf inv = rotation.conjugate();
    return {inv, -(inv * position)};
  }
  Eigen::Vector3f apply(const Eigen::Vector3f& point) const { return rotation * point + position; }

  /// The same placement as the engine's transform from the outer frame to this
  /// frame: E = R(q)ᵀ, r = position.
  velkora_math::spatial::transform::PluckerTransform to_plucker() const {
    return {rotation.toRotationMatrix().transpose(), position};
  }
};

}  // namespace tarvensim_hl::model
