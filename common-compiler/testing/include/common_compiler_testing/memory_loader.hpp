#pragma once

// Files held in memory for the tests of the model readers, keyed by their path text
// (compared after lexical normalisation). Remembers the paths whose existence was
// asked, in the order asked.

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <common_compiler/load.hpp>

namespace common_compiler_testing {

class MemoryLoader final : public common_compiler::AsyncLoad2Buf {
public:
  explicit MemoryLoader(std::map<std::string, std::string> files = {}) : files_(std::move(files)) {}

  std::expected<std::string, tarven_utils::path::PathError> try_load_async(
      const std::filesystem::path& path) const override {
    const auto found = files_.find(path.lexically_normal().string());
    if (found == files_.end()) {
      const std::error_code ec = std::make_error_code(std::errc::no_such_file_or_directory);
      return std::unexpected(tarven_utils::path::PathError{path, {ec, ec.message()}, "read_to_buf failed"});
    }
    return found->second;
  }

  bool exists(const std::filesystem::path& path) const override {
    asked.push_back(path.string());
    return files_.contains(path.lexically_normal().string());
  }

  mutable std::vector<std::string> asked;

private:
  std::map<std::string, std::string> files_;
};

}  // namespace common_compiler_testing
