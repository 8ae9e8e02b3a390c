#pragma once

// The collision geometry of one collider, in the collider's local frame.
//
// Primitive kinds carry their sizes; the complex kinds (convex hull, SDF shape,
// height field) carry the id of an element of a shape set in the ShapeContainer.
// Capsule and cylinder run along local y, half height first; the infinite plane is
// y = 0 with outward normal +y.

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include <Eigen/Core>

#include "phys_collision/shapes/shape_id.hpp"

namespace phys_collision::shapes::shape {

/// The tag of a Shape; equal to the index of its payload alternative.
enum class ShapeKind : std::uint8_t {
  Cuboid = 0,
  Sphere = 1,
  Capsule = 2,
  Cylinder = 3,
  ConvexHull = 4,
  Sdf = 5,
  InfinitePlane = 6,
  Ellipsoid = 7,
  HeightField = 8,
};

/// Box centred at the origin, faces normal to the axes.
struct Cuboid {
  Eigen::Vector3f half_extents = Eigen::Vector3f::Zero();
};

struct Sphere {
  float radius = 0.0f;
};

/// Segment from (0, −half_height, 0) to (0, +half_height, 0) swept by the radius.
struct Capsule {
  float half_height = 0.0f;
  float radius = 0.0f;
};

/// Axis along y, caps at y = ±half_height.
struct Cylinder {
  float half_height = 0.0f;
  float radius = 0.0f;
};

/// An element of the convex-hull set.
struct ConvexHull {
  ShapeId shape_id = NULL_SHAPE_ID;
};

/// An element of the SDF set.
struct Sdf {
  ShapeId shape_id = NULL_SHAPE_ID;
};

/// The plane y = 0, solid below, outward normal +y.
struct InfinitePlane {};

/// Axes along x, y, z with these semi-axes.
struct Ellipsoid {
  Eigen::Vector3f semi_axes = Eigen::Vector3f::Zero();
};

/// A shape whose pairs a collision plug-in generates; `plugin_id` is also the key of
/// the set holding the element `shape_id`.
struct HeightField {
  std::uint64_t plugin_id = 0;
  ShapeId shape_id = NULL_SHAPE_ID;
};

struct Shape {
  std::variant<Cuboid, Sphere, Capsule, Cylinder, ConvexHull, Sdf, InfinitePlane, Ellipsoid, HeightField> payload;

  template <class Kind>
    requires std::is_constructible_v<decltype(payload), Kind>
  Shape(Kind kind) : payload(std::move(kind)) {}

  ShapeKind kind() const { return static_cast<ShapeKind>(payload.index()); }

  /// The payload when the shape is of kind `Kind`, else null.
  template <class Kind>
  const Kind* get() const {
    return std::get_if<Kind>(&payload);
  }
};

}  // namespace phys_collision::shapes::shape
