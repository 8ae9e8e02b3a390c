#pragma once

// Skybox layouts in the object-notation text of the renderer's texture-loader settings:
// each cell is written as a bare identifier, its variant name (`Front`), without quotes,
// enumeration prefix or parentheses, and read back by exact name.

#include <string_view>

#include "velkora_scene_descriptor/serde/read_error.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace velkora_scene_descriptor::visuals {

/// The identifier `layout` is written as.
std::string_view skybox_layout_identifier(SkyboxLayout layout);

/// The layout an identifier names, compared exactly; another identifier fails with
/// "unknown variant `{}`, expected one of `Right`, `Left`, ..." (the eight names in order).
serde::ReadResult<SkyboxLayout> skybox_layout_from_identifier(std::string_view identifier);

}  // namespace velkora_scene_descriptor::visuals
