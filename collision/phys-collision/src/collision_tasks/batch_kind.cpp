/*
 * Turns a batch kind into a fixed label by using the kind's index as a position in a table; the
 * SDF step of Batches::execute quotes one in its fault message.
 */
#include "phys_collision/collision_tasks/batch_kind.hpp"

#include <array>

namespace phys_collision::collision_tasks::batches {

std::string_view name(BatchKind kind) {
  // Order is the contract: entry i must name the kind whose index is i, so "Sdf" sits at 39, right
  // after the 39 table tasks. A surplus entry fails to compile, but a missing one only leaves an
  // empty name at the end.
  static constexpr std::array<std::string_view, BATCH_COUNT> NAMES{
      "Sphere-Sphere",
      "Sphere-Cuboid",
      "Sphere-Capsule",
      "Sphere-InfinitePlane",
      "Sphere-Cylinder",
      "Capsule-Cuboid",
      "Capsule-Cylinder",
      "Cuboid-Cylinder",
      "Capsule-InfinitePlane",
      "Cuboid-InfinitePlane",
      "Cylinder-InfinitePlane",
      "ConvexHull-InfinitePlane",
      "Cylinder-ConvexHull",
      "Cuboid-Cuboid",
      "Capsule-Capsule",
      "Cylinder-Cylinder",
      "ConvexHull-ConvexHull",
      "Capsule-ConvexHull",
      "Sphere-ConvexHull",
      "Cuboid-ConvexHull",
      "Sphere-Triangle",
      "Capsule-Triangle",
      "Cuboid-Triangle",
      "Triangle-Cylinder",
      "Triangle-ConvexHull",
      "Sphere-HFieldTriangle",
      "Capsule-HFieldTriangle",
      "Cuboid-HFieldTriangle",
      "HFieldTriangle-Cylinder",
      "HFieldTriangle-ConvexHull",
      "Sphere-Ellipsoid",
      "Ellipsoid-Ellipsoid",
      "Ellipsoid-Capsule",
      "Ellipsoid-Cuboid",
      "Ellipsoid-Cylinder",
      "Ellipsoid-ConvexHull",
      "Ellipsoid-InfinitePlane",
      "Ellipsoid-Triangle",
      "Ellipsoid-HFieldTriangle",
      "Sdf",
  };
  // No range check here, so `kind` must be a real batch.
  return NAMES[index(kind)];
}

}  // namespace phys_collision::collision_tasks::batches
