#pragma once

// A fresh directory for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>

#include "tarven_testing/scratch_folder.hpp"

struct TempDir {
  TempDir() : path(folder_.path()) {}

  /// Writes `bytes` to `name` inside the directory and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    return folder_.write(name, bytes);
  }

private:
  tarven_testing::ScratchFolder folder_{"tarvensim-front"};

public:
  std::filesystem::path path;
};
