#pragma once

// Reading a file that a mesh file refers to (an external glTF buffer). Only regular files
// are read (symbolic links followed): a FIFO would block and a device could be endless.

#include <tarven_utils/path.hpp>

#include <expected>
#include <filesystem>
#include <string>

namespace common_compiler::mesh {

/// The file's bytes, or the system's error (text "not a regular file", kind EINVAL, for a
/// directory, FIFO, device or socket).
std::expected<std::string, tarven_utils::path::IoError> read_regular_file(const std::filesystem::path& path);

}  // namespace common_compiler::mesh
