#pragma once

#include <utility>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace phys_inertia {

struct Mat3Ext {
  /// Principal moments and axes of a symmetric 3×3 matrix m by Jacobi rotations
  /// accumulated in a quaternion: m ≈ R(q) diag(moments) R(q)ᵀ, the columns of
  /// R(q) being the principal axes. At most 24 rotations; the moments come from
  /// the last R(q)ᵀ m R(q) formed and are not sorted.
  static std::pair<Eigen::Vector3f, Eigen::Quaternionf> diagonalize(const Eigen::Matrix3f& m);
};

}  // namespace phys_inertia
