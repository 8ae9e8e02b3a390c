#pragma once

// Mesh files read into an in-file mesh set, the reader chosen by the file's extension:
// "stl"/"STL", "obj"/"OBJ", "dae"/"DAE", "glb"/"GLB"/"gltf"/"GLTF" (mixed case is refused).

#include "common_compiler/error.hpp"
#include "common_compiler/mesh/in_file_mesh_set.hpp"

#include <expected>
#include <filesystem>
#include <string_view>

namespace common_compiler::mesh {

struct TarvenMeshLoader {
  /// Reads the file `bytes` held in memory; `path` gives the extension, the name used in
  /// messages, and (DAE, glTF) the directory that relative texture and buffer references
  /// are taken against. Only glTF reads further files (its external buffers).
  static std::expected<InFileMeshSet, error::LoadError> read_buf(std::string_view bytes,
                                                                 const std::filesystem::path& path);
};

}  // namespace common_compiler::mesh
