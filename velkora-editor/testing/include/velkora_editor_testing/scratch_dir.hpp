#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace velkora_editor_testing {

/// A fresh directory under the system's temporary directory, removed with its content.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("velkora-editor-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// An empty file at `path`.
inline void touch(const std::filesystem::path& path) { std::ofstream{path}; }

}  // namespace velkora_editor_testing
