#pragma once

// <light> into a scene-descriptor light.

#include <mjcf_parser/elements/light.hpp>
#include <velkora_scene_descriptor/visuals/light.hpp>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"

#include <optional>
#include <string>

namespace mjcf2vsd::compile::body::light {

/// Scene-descriptor tracking of a light's mode and target; warns on the modes that fall back.
velkora_scene_descriptor::visuals::TrackMode get_track_mode(std::optional<mjcf_parser::model::TrackMode> mode,
                                                            const std::optional<std::string>& target);

common::Result<velkora_scene_descriptor::visuals::Light> compile(mjcf_parser::model::Light light,
                                                                 const context::CompileOptions& options);

}  // namespace mjcf2vsd::compile::body::light
