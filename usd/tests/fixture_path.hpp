/*
 * Finds test data under the directory named by TARVEN_TESTDATA, or under a relative testdata
 * directory when that is unset, and reads whole files into strings.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace usd::testing {

/// A file under testdata/usd/.
inline std::filesystem::path fixture(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "testdata") / "usd" / name;
}

inline std::string read_text(const std::filesystem::path& path) {
  // Binary mode keeps line endings exactly as stored.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace usd::testing
