#pragma once

#include <optional>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace phys_geom::aabb3 {

/// Axis-aligned box. Meaningful when min ≤ max on every axis; other boxes are not
/// rejected. The default value is the all-zero box.
struct Aabb3 {
  Eigen::Vector3f min = Eigen::Vector3f::Zero();
  Eigen::Vector3f max = Eigen::Vector3f::Zero();

  /// The box spanned by two corners: component-wise minimum and maximum, where one
  /// of the two values is NaN the other is taken.
  static Aabb3 from_corners(const Eigen::Vector3f& a, const Eigen::Vector3f& b);

  /// The smallest box holding the eight corners of this box, each mapped to
  /// t + R(q)(s ⊙ p): scale, then rotation, then translation. An absent scale is 1,
  /// an absent rotation the identity, an absent translation 0. A negative scale
  /// factor swaps the ends of its axis.
  Aabb3 transform_trs(const std::optional<Eigen::Vector3f>& translation,
                      const std::optional<Eigen::Quaternionf>& rotation,
                      const std::optional<Eigen::Vector3f>& scale) const;

  friend bool operator==(const Aabb3& a, const Aabb3& b) { return a.min == b.min && a.max == b.max; }
};

}  // namespace phys_geom::aabb3
