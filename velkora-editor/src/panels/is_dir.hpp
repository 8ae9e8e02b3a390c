#pragma once

#include <filesystem>
#include <system_error>

namespace velkora_editor::panels {

/// Whether `path` names a directory; a path that cannot be read counts as none.
inline bool is_dir(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace velkora_editor::panels
