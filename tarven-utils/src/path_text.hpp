#pragma once

// The text form of a path used to relate two relative paths.

#include <filesystem>
#include <string>
#include <vector>

namespace tarven_utils::path {

/// The parts of a path's text: lossy UTF-8, backslashes read as "/", split at "/"
/// without empty parts and "."; each ".." removes the part before it unless there
/// is none or that part is itself "..". Any ".." are thus at the start.
std::vector<std::string> text_parts(const std::filesystem::path& path);

}  // namespace tarven_utils::path
