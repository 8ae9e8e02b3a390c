#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tarven_testing/scratch_folder.hpp"

namespace velkora_usd_scene::testing {

/// A file under testdata/usd/scene/.
inline std::filesystem::path fixture(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "testdata") / "usd" / "scene" / name;
}

/// A fresh folder of the test's own, removed with the object.
class TempFolder : public tarven_testing::ScratchFolder {
 public:
  TempFolder() : ScratchFolder("velkora_usd_scene") {}
};

}  // namespace velkora_usd_scene::testing
