#pragma once

// The glTF and COLLADA branches of mesh file import (the loader entry picks them by
// extension).

#include "common_compiler/error.hpp"
#include "common_compiler/mesh/in_file_mesh_set.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace common_compiler::mesh {

/// glTF JSON or GLB (told apart by content), meshopt views decoded first. One mesh per
/// triangle primitive, named "{mesh}/{primitive}"; `file_text` is the path as text. JSON
/// nested deeper than the shared limit is refused at its line before it is parsed, and
/// the nodes must form disjoint trees within that limit (`check_node_trees`).
std::expected<InFileMeshSet, error::LoadError> read_gltf_set(std::string_view bytes, const std::filesystem::path& path,
                                                             const std::string& file_text);

/// COLLADA: one mesh per geometry instance, positions moved by the instancing node's
/// accumulated transform, with the meshes' materials and diffuse textures. The importer
/// runs in a program of its own within time and memory limits; when it produces no scene the
/// error is "{quoted}: COLLADA importer {reason}" with a reason of `run_in_child`. Elements
/// nested deeper than the shared limit are refused first: "{quoted}: line {n}: nesting
/// deeper than {N} levels"; a node that instances itself, "{quoted}: <node id=\"{id}\">
/// instances itself through <instance_node url=\"#{id}\">".
std::expected<InFileMeshSet, error::LoadError> read_dae_set(std::string_view bytes, const std::filesystem::path& path,
                                                            const std::string& file_text);

}  // namespace common_compiler::mesh
