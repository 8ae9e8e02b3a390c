#pragma once

// The meshes of one source file of an offline decomposition.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvensim_coacd::bake {

/// The meshes of an OBJ file (one per model, named uniquely within the file with the
/// base word "model") or the one mesh of an STL file (named after the file stem, "mesh"
/// without a usable one), chosen by the extension in any case. The error is the file's
/// fatal error: "mesh file has no extension", "unsupported mesh format '.{}' (only
/// .obj/.stl)", "failed to read {}: {}", "failed to parse OBJ: {}", "failed to read
/// STL: {}".
std::expected<std::vector<velkora_scene_descriptor::mesh::MeshData>, std::string> read_source_meshes(
    const std::filesystem::path& path);

}  // namespace tarvensim_coacd::bake
