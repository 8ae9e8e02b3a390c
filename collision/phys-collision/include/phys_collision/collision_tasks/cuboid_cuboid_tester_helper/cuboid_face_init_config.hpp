#pragma once

// Which two cuboid axes span each face, as a table of axis indices (0 x, 1 y, 2 z).

#include <array>
#include <cstdint>

#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper {

/// The axes as columns of a rotation: the local x, y and z axes in the outer frame.
using AxesX4 = std::array<wide::Vec3x4, 3>;

/// Face tangents of one lane set.
struct FaceTangents {
  wide::Vec3x4 tangent_x;
  wide::Vec3x4 tangent_y;
};

/// Half sizes of the chosen face: along tangent_x, along tangent_y, and the cuboid's
/// half size along the face's own axis (centre to face).
struct FaceHalfSpan {
  wide::F32x4 half_x;
  wide::F32x4 half_y;
  wide::F32x4 half_n;
};

/// Axis indices in the order (tangent_x, tangent_y) of the x face, of the y face, of
/// the z face.
struct CuboidFaceInitConfig {
  std::array<std::uint8_t, 6> axes;

  /// x face (z, y), y face (x, z), z face (y, x): tangent_x × tangent_y = −face axis.
  static constexpr CuboidFaceInitConfig cuboid_cuboid() { return {{2, 1, 0, 2, 1, 0}}; }
  /// x face (y, z), y face (z, x), z face (x, y): tangent_x × tangent_y = +face axis.
  /// The table of the cuboid against cylinders, also used against convex hulls.
  static constexpr CuboidFaceInitConfig cuboid_cylinder() { return {{1, 2, 2, 0, 0, 1}}; }

  /// Per lane the columns that span the face: of an x face where `x_face` is set, of a
  /// y face where `y_face` is set (and `x_face` is not), of a z face otherwise.
  FaceTangents get_x_y_tangent(const AxesX4& rotation, wide::M32x4 x_face, wide::M32x4 y_face) const;

  /// The same selection applied to the half extents.
  FaceHalfSpan get_half_span_xyz(const wide::Vec3x4& half_extents, wide::M32x4 x_face, wide::M32x4 y_face) const;
};

}  // namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper
