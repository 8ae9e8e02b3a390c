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
  aabb3::Aabb3 axis_aligned_bounding_box() const;
};

}  // namespace phys_geom::obb3
