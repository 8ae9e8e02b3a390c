#pragma once

// The naming of the meshes inside one mesh file: a mesh keeps its own name when that is
// still free, an unnamed one gets "{stem}_{position}", and a taken name gets "_{counter}"
// appended, the counter starting at the mesh's position in the file.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace common_compiler::mesh {

/// The in-file name of the mesh at `position` (0-based, counting every mesh of the file)
/// whose own name is `name` (possibly empty). `used` holds the names handed out so far and
/// grows by the result; `reserved` holds the file's own non-empty names, which generated
/// names avoid.
std::string unique_in_file_path(std::string_view name, std::string_view stem, std::size_t position,
                                std::unordered_set<std::string>& used,
                                const std::unordered_set<std::string>& reserved);

}  // namespace common_compiler::mesh
