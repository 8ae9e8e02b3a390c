#pragma once

// The forty narrow-phase batches, in the order Batches::execute runs them. A batch
// holds the pairs of one kind pair in its canonical order (A first, as in the name).
// "Triangle" batches hold mesh triangles, "HFieldTriangle" batches height-field
// triangles; both are filled by collision plug-ins, never by push.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace phys_collision::collision_tasks::batches {

enum class BatchKind : std::uint8_t {
  SphereSphere,
  SphereCuboid,
  SphereCapsule,
  SphereInfinitePlane,
  SphereCylinder,
  CapsuleCuboid,
  CapsuleCylinder,
  CuboidCylinder,
  CapsuleInfinitePlane,
  CuboidInfinitePlane,
  CylinderInfinitePlane,
  ConvexHullInfinitePlane,
  CylinderConvexHull,
  CuboidCuboid,
  CapsuleCapsule,
  CylinderCylinder,
  ConvexHullConvexHull,
  CapsuleConvexHull,
  SphereConvexHull,
  CuboidConvexHull,
  SphereTriangle,
  CapsuleTriangle,
  CuboidTriangle,
  TriangleCylinder,
  TriangleConvexHull,
  SphereHFieldTriangle,
  CapsuleHFieldTriangle,
  CuboidHFieldTriangle,
  HFieldTriangleCylinder,
  HFieldTriangleConvexHull,
  SphereEllipsoid,
  EllipsoidEllipsoid,
  EllipsoidCapsule,
  EllipsoidCuboid,
  EllipsoidCylinder,
  EllipsoidConvexHull,
  EllipsoidInfinitePlane,
  EllipsoidTriangle,
  EllipsoidHFieldTriangle,
  /// SDF shapes against SDF shapes, spheres, cuboids, capsules and cylinders.
  Sdf,
};

inline constexpr std::size_t BATCH_COUNT = 40;

constexpr std::size_t index(BatchKind kind) { return static_cast<std::size_t>(kind); }

/// The batch's kind pair as messages show it, e.g. "Capsule-Cylinder".
std::string_view name(BatchKind kind);

}  // namespace phys_collision::collision_tasks::batches
