/*
 * Checks the dimensions of primitive shapes at construction and derives their local bounds from
 * them. Shapes with an axis share one helper and the others use a symmetric box, both relying on
 * the constructors having accepted only valid sizes.
 */
#include "phys_geom/shape.hpp"

#include "tarven_utils/fault.hpp"

namespace phys_geom::shape {

using aabb3::Aabb3;
using tarven_utils::check;

namespace {

/// ±along on the shape axis and ±across on the other two, formed as two corners.
Aabb3 axial_bound(ShapeAxis axis, float along, float across) {
  Eigen::Vector3f lo = Eigen::Vector3f::Constant(-across);
  Eigen::Vector3f hi = Eigen::Vector3f::Constant(across);
  // The enum's values double as component numbers, so they must stay 0, 1, 2 for x, y, z.
  const int a = static_cast<int>(axis);
  lo[a] = -along;
  hi[a] = along;
  return Aabb3::from_corners(lo, hi);
}

// The corners are not reordered here, so the half extents must not be negative.
Aabb3 symmetric_bound(const Eigen::Vector3f& half) { return {-half, half}; }

}  // namespace

ShapeAxis shape_axis(std::uint64_t selector) {
  if (selector == 2) return ShapeAxis::Z;
  if (selector == 1) return ShapeAxis::Y;
  return ShapeAxis::X;
}

Sphere::Sphere(float radius) : radius_(radius) { check(radius > 0.0f, "radius > 0.0"); }

Aabb3 Sphere::local_bound() const { return symmetric_bound(Eigen::Vector3f::Constant(radius_)); }

Cylinder::Cylinder(float half_height, float radius) : half_height_(half_height), radius_(radius) {
  check(radius > 0.0f, "radius > 0.0");
  check(half_height > 0.0f, "half_height > 0.0");
}

Aabb3 Cylinder::local_bound(ShapeAxis axis) const { return axial_bound(axis, half_height_, radius_); }

Capsule::Capsule(float half_height, float radius) : half_height_(half_height), radius_(radius) {
  check(half_height >= 0.0f, "half_height >= 0.0");
  check(radius > 0.0f, "radius > 0.0");
}

// The end spheres add their radius to the length: h = 1 and r = 0.5 reach ±1.5 along the axis,
// where a cylinder reaches ±1.
Aabb3 Capsule::local_bound(ShapeAxis axis) const { return axial_bound(axis, half_height_ + radius_, radius_); }

Cuboid::Cuboid(const Eigen::Vector3f& length) : length_(length) {
  check(length[0] > 0.0f, "length[0] > 0.0");
  check(length[1] > 0.0f, "length[1] > 0.0");
  check(length[2] > 0.0f, "length[2] > 0.0");
}

Aabb3 Cuboid::local_bound() const { return symmetric_bound(length_ * 0.5f); }

Ellipsoid::Ellipsoid(const Eigen::Vector3f& semi_axes) : semi_axes_(semi_axes) {
  // Written as a negated conjunction so that a NaN semi-axis, which fails every comparison, is
  // refused too.
  if (!(semi_axes.x() > 0.0f && semi_axes.y() > 0.0f && semi_axes.z() > 0.0f)) {
    tarven_utils::fault("Ellipsoid semi-axes must be positive");
  }
}

Aabb3 Ellipsoid::local_bound() const { return symmetric_bound(semi_axes_); }

}  // namespace phys_geom::shape
