#pragma once

// USD materials become render materials and file textures of the world's assets; the
// graph learns, per material prim, its render material key and its physics material.

#include <expected>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schemas/shading.hpp"

namespace usd2vsd_rs::material {

/// Converts the materials in path order; a shader shared by several materials is converted
/// once under the key ".#<shader path>". Remote textures are downloaded together before
/// the shaders are converted. A missing local texture is logged and left out.
std::expected<void, velkora_usd_scene::MessageError> build_materials(
    std::vector<velkora_usd_scene::UsdMaterial> materials, graph::SceneGraph& graph);

/// A 2D sRGB texture read from `local_path`, named `key`.
std::pair<std::string, velkora_scene_descriptor::visuals::Texture> build_file_texture(
    std::string key, const std::filesystem::path& local_path);

}  // namespace usd2vsd_rs::material
