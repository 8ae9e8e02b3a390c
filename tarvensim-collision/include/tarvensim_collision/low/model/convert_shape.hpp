#pragma once

#include <array>
#include <optional>

#include "phys_collision/shapes/shape.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_core/model/collider/shape.hpp"

namespace tarvensim_collision::low::model {

/// A collider shape as a collision shape of the narrow phase:
///   Sphere, Cylinder, Capsule, Ellipsoid, InfinitePlane: the same numbers;
///   Cuboid: half extents (2·h)·0.5 from the full lengths 2·h;
///   HField, ConvexHull, Sdf: the shape id recorded in `complex`.
/// Sizes must be positive ("assertion failed: radius > 0.0", "assertion failed:
/// half_height > 0.0", "assertion failed: length[i] > 0.0", "Ellipsoid semi-axes
/// must be positive"); the complex kinds need `complex` ("ComplexCollisionShapes
/// is never None"), a known height field ("invalid hfield id") and a known hull
/// ("invalid runtime convex hull id: {}"). No shape: an SDF id past `sdf_ids` and
/// an entry holding `NULL_SHAPE_ID`.
std::optional<phys_collision::shapes::shape::Shape> convert_shape(const tarvensim_core::model::collider::Shape& shape,
                                                                  const ComplexLowCollisionShapes* complex);

/// `convert_shape` of `shape` with its size replaced by `size`: Sphere radius s0;
/// Cylinder, Capsule half height s1 and radius s0; Cuboid, Ellipsoid (s0, s1, s2);
/// the other kinds unchanged. Only the converted alternative is resized, not the
/// whole shape copied first.
std::optional<phys_collision::shapes::shape::Shape> convert_sized_shape(
    const tarvensim_core::model::collider::Shape& shape, const std::array<float, 3>& size,
    const ComplexLowCollisionShapes* complex);

}  // namespace tarvensim_collision::low::model
