#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace phys_inertia {

/// A frame placed in its parent: p_parent = R(rotation) p + translation.
struct Pose {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
};

}  // namespace phys_inertia
