#pragma once

// <geom> into a scene-descriptor geometry, and the pose and size of a geom (with fromto).

#include <mjcf_parser/elements/geom.hpp>
#include <velkora_scene_descriptor/multibody/geom.hpp>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"

#include <Eigen/Geometry>

#include <array>
#include <optional>

namespace mjcf2vsd::compile::body::geom {

struct PoseSize {
  Eigen::Quaternionf orientation;
  Eigen::Vector3f position;
  std::array<float, 3> size;
};

/// Pose and size; fails only on a degenerate written orientation.
common::Result<PoseSize> compile_pose_size(const mjcf_parser::model::Geom& geom,
                                           const context::CompileOptions& options);

/// Always a geometry on success (the optional is the shape of the step).
common::Result<std::optional<velkora_scene_descriptor::multibody::geom::Geometry>> compile(
    mjcf_parser::model::Geom geom, const context::CompileOptions& options);

}  // namespace mjcf2vsd::compile::body::geom
