/*
 * Gives the rotation that turns one direction onto another; Eigen normalises both vectors first.
 */
#include "app_framework/transform/rotation_between.hpp"

#include <Eigen/SVD>

namespace app_framework::transform {

Eigen::Quaternionf rotation_between(const Eigen::Vector3f& from, const Eigen::Vector3f& to) {
  return Eigen::Quaternionf::FromTwoVectors(from, to);
}

}  // namespace app_framework::transform
