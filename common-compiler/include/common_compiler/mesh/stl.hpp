#pragma once

// STL files (ASCII or binary) read into an un-indexed triangle mesh: three vertices per
// facet, each carrying the facet normal.

#include "common_compiler/error.hpp"

#include <velkora_scene_descriptor/mesh.hpp>

#include <expected>
#include <filesystem>
#include <string_view>

namespace common_compiler::mesh {

/// Reads the whole file, then `read_stl_buf`. An unreadable file, or one that is not a
/// regular file (a directory, FIFO or device), is an `IoError` with the path and
/// "read_to_buf failed".
std::expected<velkora_scene_descriptor::mesh::MeshData, error::LoadError> read_stl_file(
    const std::filesystem::path& path);

/// The mesh named "0": facet k gives vertices 3k, 3k+1, 3k+2 in stored corner order and the
/// triangle (3k, 3k+1, 3k+2). Normals are the facet normals, kept only when some facet normal
/// has x + y + z > 0.001. Bytes that are not an STL file are a `Parse` error.
std::expected<velkora_scene_descriptor::mesh::MeshData, error::LoadError> read_stl_buf(std::string_view bytes);

}  // namespace common_compiler::mesh
