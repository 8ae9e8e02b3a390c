#pragma once

#include <Eigen/Core>

namespace phys_collision::raycast {

/// A ray in a shape's frame. Distances are the ray parameter t of origin + t·direction,
/// so they are lengths when the direction has unit length.
struct Ray {
  Eigen::Vector3f origin = Eigen::Vector3f::Zero();
  Eigen::Vector3f direction = Eigen::Vector3f::Zero();
};

/// Where a ray meets a shape: its parameter and the unit surface normal pointing
/// towards the side the ray came from.
struct RayHit {
  float distance = 0.0f;
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
};

}  // namespace phys_collision::raycast
