#pragma once

// URDF collision and visual elements to scene-descriptor geometries. A mesh file
// gets one mesh asset under its file name as written, shared by every geometry
// that names it.

#include <optional>
#include <string>

#include <Eigen/Geometry>
#include <velkora_scene_descriptor/assets.hpp>
#include <velkora_scene_descriptor/multibody/geom.hpp>

#include "urdf2vsd/robot.hpp"

namespace urdf2vsd::convert::geom {

/// Rz(yaw)·Ry(pitch)·Rx(roll) of a URDF rpy triple, in single precision.
Eigen::Quaternionf rotation_of(const Eigen::Vector3d& rpy);

/// A collision geometry: render group 3, collides with group 1.
velkora_scene_descriptor::multibody::geom::Geometry compile_geom(const urdf::Collision& collision,
                                                                 velkora_scene_descriptor::assets::AssetSpecs& assets);

/// A visual geometry: render group 2, collides with nothing; `material` is the name
/// its material was entered under, if it has one.
velkora_scene_descriptor::multibody::geom::Geometry compile_geom(const urdf::Visual& visual,
                                                                 const std::optional<std::string>& material,
                                                                 velkora_scene_descriptor::assets::AssetSpecs& assets);

}  // namespace urdf2vsd::convert::geom
