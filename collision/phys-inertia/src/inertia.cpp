/*
 * Rebuilds the full tensor from the principal moments and axes, absent axes counting as identity.
 */
#include "phys_inertia/inertia.hpp"

namespace phys_inertia {

Eigen::Matrix3f Inertia::tensor() const {
  const Eigen::Matrix3f r = principal_axes ? principal_axes->toRotationMatrix() : Eigen::Matrix3f::Identity();
  return r * principal_moments.asDiagonal() * r.transpose();
}

}  // namespace phys_inertia
