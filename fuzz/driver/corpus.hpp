#pragma once

// The seed inputs: every regular file named, and every regular file under each named
// directory, in path order.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "mutator.hpp"

namespace tarven_fuzz::driver {

struct Seed {
  std::filesystem::path path;
  Bytes bytes;
};

std::expected<std::vector<Seed>, std::string> load_seeds(const std::vector<std::filesystem::path>& paths);

}  // namespace tarven_fuzz::driver
