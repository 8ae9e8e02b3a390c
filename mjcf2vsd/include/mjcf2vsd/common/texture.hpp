#pragma once

// Texture and height-field asset records as scene-descriptor assets.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "common_compiler/error.hpp"
#include "mjcf2vsd/context.hpp"
#include "mjcf_parser/elements/asset.hpp"
#include "velkora_scene_descriptor/hfield.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace mjcf2vsd::common {

/// A `<texture>` as a scene-descriptor texture; a cube texture (also the type when none
/// is written) is not supported: it gives nothing and logs a warning. Only the compile
/// options' `compress` flag is read.
std::optional<velkora_scene_descriptor::visuals::Texture> convert(mjcf_parser::model::Texture texture,
                                                                  const context::CompileOptions& options);

/// A `<hfield>` as a height-field source. Inline elevation rows are stored bottom row
/// first (MJCF writes the top row first). A non-file height field without elevation is
/// a compile error naming the element's position.
std::expected<velkora_scene_descriptor::hfield::HFieldSource, common_compiler::error::LoadError> convert(
    mjcf_parser::model::HField hfield);

/// The cube-face order of a skybox grid: one entry per character, R L U D F B for the
/// faces, '.' for an unused cell, anything else (lower case included) Unsupported.
std::vector<velkora_scene_descriptor::visuals::SkyboxLayout> convert_skybox_layout(std::string_view text);

}  // namespace mjcf2vsd::common
