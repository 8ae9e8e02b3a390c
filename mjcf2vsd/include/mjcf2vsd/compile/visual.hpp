#pragma once

// `<visual>` sections to the render settings and the initial viewer camera.

#include <utility>
#include <vector>

#include "mjcf_parser/elements/visual.hpp"
#include "velkora_scene_descriptor/visuals/free_camera.hpp"
#include "velkora_scene_descriptor/visuals/visual.hpp"

namespace mjcf2vsd::compile::visual {

/// Folds the sections (the last one decides every child record, probes accumulate) and
/// converts the result; without any section the record defaults apply. Never fails.
std::pair<velkora_scene_descriptor::visuals::Visual, velkora_scene_descriptor::visuals::FreeCamera> compile(
    std::vector<mjcf_parser::model::Visual> sections);

}  // namespace mjcf2vsd::compile::visual
