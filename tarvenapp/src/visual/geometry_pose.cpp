/*
 * Gives a geometry its pose relative to its link, with an extra quarter turn for the shapes whose
 * mesh axis differs from the descriptor's.
 */
#include "geometry_pose.hpp"

#include "tarvenapp/visual/spawn_visuals.hpp"

namespace tarvenapp::visual {

app_framework::transform::Transform geometry_pose(const velkora_scene_descriptor::multibody::geom::Geometry& geometry) {
  using velkora_scene_descriptor::multibody::geom::ShapeType;
  app_framework::transform::Transform pose;
  pose.translation = geometry.position;
  pose.rotation = geometry.orientation;
  switch (geometry.shape) {
    case ShapeType::Plane:
    case ShapeType::Capsule:
    case ShapeType::Cylinder:
    case ShapeType::InfinitePlane:
      // The product applies the quarter turn to the mesh first and the geometry's orientation
      // second. Swapped, the turn would be about the link's X axis instead of the shape's own.
      pose.rotation = geometry.orientation * quarter_turn_x();
      break;
    default:
      break;
  }
  return pose;
}

}  // namespace tarvenapp::visual
