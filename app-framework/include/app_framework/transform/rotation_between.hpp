#pragma once

// The shortest rotation taking one direction to another, compiled once in the framework:
// for opposite directions Eigen's `Quaternion::FromTwoVectors` picks the axis with an SVD,
// whose instantiation cost several seconds in every file that called it.

#include <Eigen/Geometry>

namespace app_framework::transform {

/// The rotation of least angle taking `from` to `to` (neither need be unit length):
/// exactly Eigen's `Quaternionf::FromTwoVectors(from, to)`.
Eigen::Quaternionf rotation_between(const Eigen::Vector3f& from, const Eigen::Vector3f& to);

}  // namespace app_framework::transform
