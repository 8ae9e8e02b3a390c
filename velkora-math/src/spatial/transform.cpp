/*
 * Re-expresses a rigid body's mass, first moment and rotational inertia in another frame, shifting
 * the origin before rotating.
 */
#include "velkora_math/spatial/transform.hpp"

#include "velkora_math/cross_matrix.hpp"

namespace velkora_math::spatial::transform {

RigidBodyInertia PluckerTransform::transform_inertia(const RigidBodyInertia& in) const {
  const Eigen::Matrix3f rx = cross_matrix(translation);
  const Eigen::Matrix3f hx = cross_matrix(in.first_moment);
  const Eigen::Matrix3f j = in.inertia.to_matrix() + hx * rx + rx * hx - in.mass * (rx * rx);
  RigidBodyInertia out;
  out.mass = in.mass;
  out.first_moment = rotation * (in.first_moment - in.mass * translation);
  // Keeping only the upper triangle drops rounding differences between mirrored entries of the
  // product.
  out.inertia = SymmetricMat3::from_matrix(rotation * j * rotation.transpose());
  return out;
}

}  // namespace velkora_math::spatial::transform
