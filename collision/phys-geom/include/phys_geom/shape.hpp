#pragma once

// Primitive collision shapes. Each constructor checks its size preconditions, which
// a compiled model guarantees; a violation is a Fault with the message given below.
// Bounds are in the shape's own frame (origin at its centre).

#include <cstdint>

#include <Eigen/Core>

#include "phys_geom/aabb3.hpp"

namespace phys_geom::shape {

/// The local axis along which cylinders and capsules extend.
enum class ShapeAxis : std::uint8_t { X = 0, Y = 1, Z = 2 };

/// The scene's axis selector: 2 → z, 1 → y, any other value → x.
ShapeAxis shape_axis(std::uint64_t selector);

class Sphere {
public:
  /// Requires radius > 0 ("assertion failed: radius > 0.0").
  explicit Sphere(float radius);
  float radius() const { return radius_; }
  /// [−r, r] on every axis.
  aabb3::Aabb3 local_bound() const;

private:
  float radius_;
};

class Cylinder {
public:
  /// Requires radius > 0 ("assertion failed: radius > 0.0"), then half_height > 0
  /// ("assertion failed: half_height > 0.0").
  Cylinder(float half_height, float radius);
  float half_height() const { return half_height_; }
  float radius() const { return radius_; }
  /// ±h along the axis, ±r across.
  aabb3::Aabb3 local_bound(ShapeAxis axis) const;

private:
  float half_height_;
  float radius_;
};

/// Two end spheres of `radius` whose centres lie `half_height` either side of the
/// origin on the shape axis; half height 0 is a sphere.
class Capsule {
public:
  /// Requires half_height >= 0 ("assertion failed: half_height >= 0.0"), then
  /// radius > 0 ("assertion failed: radius > 0.0"); NaN fails both. The values are
  /// kept unchanged.
  Capsule(float half_height, float radius);
  float half_height() const { return half_height_; }
  float radius() const { return radius_; }
  /// ±(h + r) along the axis, ±r across.
  aabb3::Aabb3 local_bound(ShapeAxis axis) const;

private:
  float half_height_;
  float radius_;
};

class Cuboid {
public:
  /// Full edge lengths; each must be > 0, checked x, y, z
  /// ("assertion failed: length[0] > 0.0", ...[1]..., ...[2]...).
  explicit Cuboid(const Eigen::Vector3f& length);
  const Eigen::Vector3f& length() const { return length_; }
  /// ±length/2 on each axis (the half extents as half of the full lengths).
  aabb3::Aabb3 local_bound() const;

private:
  Eigen::Vector3f length_;
};

class Ellipsoid {
public:
  /// All three semi-axes must be > 0 ("Ellipsoid semi-axes must be positive").
  explicit Ellipsoid(const Eigen::Vector3f& semi_axes);
  const Eigen::Vector3f& semi_axes() const { return semi_axes_; }
  /// ±semi-axis on each axis.
  aabb3::Aabb3 local_bound() const;

private:
  Eigen::Vector3f semi_axes_;
};

}  // namespace phys_geom::shape
