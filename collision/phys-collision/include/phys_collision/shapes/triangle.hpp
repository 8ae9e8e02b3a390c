#pragma once

#include <Eigen/Core>

namespace phys_collision::shapes::triangle {

/// Three vertices in the owner's frame, in the owner's order.
struct Triangle {
  Eigen::Vector3f a = Eigen::Vector3f::Zero();
  Eigen::Vector3f b = Eigen::Vector3f::Zero();
  Eigen::Vector3f c = Eigen::Vector3f::Zero();
};

}  // namespace phys_collision::shapes::triangle
