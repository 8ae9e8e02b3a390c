#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_geom/aabb3.hpp"

namespace phys_geom::obb3 {

/// Oriented box: a unit-quaternion rotation (stored x, y, z, w), its centre and its
/// half extents along its own axes. The default value is the identity-rotated
/// all-zero box.
struct OrientedBoundingBox3 {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f center = Eigen::Vector3f::Zero();
  Eigen::Vector3f half_extents = Eigen::Vector3f::Zero();

  /// With R = R(rotation) and h the half extents, the reach along world axis i is
  /// eᵢ = Σⱼ |Rᵢⱼ| hⱼ; the box is centre ± e (the centre as given, not rotated).
  /// Always inline: the broad phase places every collider's box with it each step,
  /// and out of line its box came back through memory in single floats that the
  /// caller read back in pairs (stalled loads).
  [[gnu::always_inline]] aabb3::Aabb3 axis_aligned_bounding_box() const {
    const Eigen::Vector3f reach = rotation.toRotationMatrix().cwiseAbs() * half_extents;
    return {center - reach, center + reach};
  }
};

}  // namespace phys_geom::obb3
