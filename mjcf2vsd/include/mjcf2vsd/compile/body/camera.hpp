#pragma once

// <camera> into a scene-descriptor camera.

#include <mjcf_parser/elements/camera.hpp>
#include <velkora_scene_descriptor/visuals/camera.hpp>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"

#include <utility>

namespace mjcf2vsd::compile::body::camera {

/// Position and rotation tracking of the camera's mode; warns on the modes that fall back.
std::pair<velkora_scene_descriptor::visuals::PositionTrack, velkora_scene_descriptor::visuals::RotationTrack>
compile_track_mode(const mjcf_parser::model::Camera& camera);

common::Result<velkora_scene_descriptor::visuals::Camera> compile(mjcf_parser::model::Camera camera,
                                                                  const context::CompileOptions& options);

}  // namespace mjcf2vsd::compile::body::camera
