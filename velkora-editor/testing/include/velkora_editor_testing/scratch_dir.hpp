#pragma once

#include <filesystem>
#include <fstream>

#include "tarven_testing/scratch_folder.hpp"

namespace velkora_editor_testing {

/// A fresh directory of the test's own, removed with its content.
class ScratchDir : public tarven_testing::ScratchFolder {
 public:
  ScratchDir() : ScratchFolder("velkora-editor-test") {}
};

/// An empty file at `path`.
inline void touch(const std::filesystem::path& path) { std::ofstream{path}; }

}  // namespace velkora_editor_testing
