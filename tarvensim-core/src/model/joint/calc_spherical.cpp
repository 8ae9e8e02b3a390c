/*
 * Turns a ball joint's quaternion into the rotation of its joint transform, and its angular rate
 * into a motion vector with a zero linear part.
 */
#include "tarvensim_core/model/joint/calc_spherical.hpp"

namespace tarvensim_core::model::joint {

using velkora_math::spatial::spatial_vec::Motion;
using velkora_math::spatial::spatial_vec::SpatialVector;
using velkora_math::spatial::transform::PluckerTransform;

std::pair<PluckerTransform, SpatialVector<Motion>> calc_spherical(const Eigen::Quaternionf& q,
                                                                  const Eigen::Vector3f& omega) {
  // Nothing is normalized here: the entries are quadratic in q, so a quaternion of length 1.1
  // would scale the matrix by 1.21. Callers need a unit q to get a pure rotation.
  const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
  PluckerTransform transform;
  Eigen::Matrix3f& e = transform.rotation;
  // Column by column, the transpose of the rotation matrix of q.
  e(0, 0) = w * w + x * x - y * y - z * z;
  e(1, 0) = 2.0f * (x * y - w * z);
  e(2, 0) = 2.0f * (x * z + w * y);
  e(0, 1) = 2.0f * (x * y + w * z);
  e(1, 1) = w * w - x * x + y * y - z * z;
  e(2, 1) = 2.0f * (y * z - w * x);
  e(0, 2) = 2.0f * (x * z - w * y);
  e(1, 2) = 2.0f * (y * z + w * x);
  e(2, 2) = w * w - x * x - y * y + z * z;
  return {transform, SpatialVector<Motion>::from_parts(omega, Eigen::Vector3f::Zero())};
}

}  // namespace tarvensim_core::model::joint
