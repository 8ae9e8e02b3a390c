#pragma once

// Where the COLLADA importer's program (importer/collada_importer_main.cpp) is found.

#include <filesystem>

namespace common_compiler::mesh {

/// The importer's program: the one beside the binary this library is linked into (the
/// Python module, or a program shipped with it), else the one the build tree made when
/// that is missing (a test or tool run from the build tree), else the first, which then
/// fails to start with its path in the message.
const std::filesystem::path& collada_importer_program();

}  // namespace common_compiler::mesh
