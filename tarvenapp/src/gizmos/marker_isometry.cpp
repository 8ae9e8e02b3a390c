#include "tarvenapp/gizmos/marker_isometry.hpp"

namespace tarvenapp::gizmos {

Eigen::Isometry3f marker_isometry(const app_framework::transform::GlobalTransform& global) {
  const Eigen::Matrix3f linear = global.affine.linear();
  Eigen::Vector3f scale = linear.colwise().norm().transpose();
  if (linear.determinant() < 0.0f) scale.x() = -scale.x();
  const Eigen::Matrix3f rotation = linear * scale.cwiseInverse().asDiagonal();
  Eigen::Isometry3f isometry = Eigen::Isometry3f::Identity();
  isometry.translate(global.translation());
  isometry.rotate(Eigen::Quaternionf(rotation).normalized());
  return isometry;
}

}  // namespace tarvenapp::gizmos
