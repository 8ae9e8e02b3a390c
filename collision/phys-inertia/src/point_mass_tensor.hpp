#pragma once

#include <cmath>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace phys_inertia {

/// |c|² E − c cᵀ: the inertia tensor of a unit point mass at c about the origin,
/// the parallel-axis term between the centre of mass and the origin.
inline Eigen::Matrix3f point_mass_tensor(const Eigen::Vector3f& c) {
  return c.squaredNorm() * Eigen::Matrix3f::Identity() - c * c.transpose();
}

/// Whether a principal-axes rotation is far enough from the identity to report:
/// its angle 2·acos(|w|) is at least 0.0028471446 rad.
inline bool is_reported_rotation(const Eigen::Quaternionf& q) {
  return 2.0f * std::acos(std::abs(q.w())) >= 0.0028471446f;
}

}  // namespace phys_inertia
