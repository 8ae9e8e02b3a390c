#include "corpus.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tarven_fuzz::driver {

namespace {

std::expected<Bytes, std::string> read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected("cannot open " + path.string());
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::expected<std::vector<Seed>, std::string> load_seeds(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::filesystem::path> files;
  for (const auto& path : paths) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        if (entry.is_regular_file()) found.push_back(entry.path());
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (std::filesystem::is_regular_file(path, error)) {
      files.push_back(path);
    } else {
      return std::unexpected("no such file or directory: " + path.string());
    }
  }
  std::vector<Seed> seeds;
  for (auto& file : files) {
    auto bytes = read_file(file);
    if (!bytes) return std::unexpected(bytes.error());
    seeds.push_back({std::move(file), std::move(*bytes)});
  }
  return seeds;
}

}  // namespace tarven_fuzz::driver
