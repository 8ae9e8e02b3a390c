#pragma once

// The local pose of a geometry's entity in its link.

#include "app_framework/transform/transform.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarvenapp::visual {

/// At the geometry's position and orientation, unit scale; planes, capsules, cylinders
/// and infinite planes turned by `quarter_turn_x` on the right, so that the framework's
/// +Y meshes lie along the descriptor's +Z.
app_framework::transform::Transform geometry_pose(const velkora_scene_descriptor::multibody::geom::Geometry& geometry);

}  // namespace tarvenapp::visual
