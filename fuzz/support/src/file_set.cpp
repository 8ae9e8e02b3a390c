#include "tarven_fuzz/file_set.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "tarven_fuzz/file_bundle.hpp"

namespace tarven_fuzz {

namespace {

void remove_scratch_root() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_root(), ignored);
}

}  // namespace

const std::filesystem::path& scratch_root() {
  static const std::filesystem::path root = [] {
    // Memory-backed when the system has it: inputs are written out many times a second.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / ("tarven-fuzz-" + std::to_string(getpid()));
    std::atexit(remove_scratch_root);
    return dir;
  }();
  return root;
}

void FileSet::write_files(MainFile main) const {
  // Clearing costs a walk of the file system: only after something was written.
  static bool written = false;
  std::error_code error;
  if (written) std::filesystem::remove_all(scratch_root(), error);
  written = false;
  // A file the system refuses (a name too long, a file where a directory should be) is
  // left out, as it would be missing for the reader.
  for (const auto& [path, bytes] : files) {
    if (main == MainFile::FromMemory && path == main_path.string()) continue;
    const std::filesystem::path file(path);
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    written = true;
  }
}

FileSet make_file_set(std::span<const std::uint8_t> input, std::string_view default_main) {
  FileBundle bundle = split_bundle(input);
  const std::filesystem::path& root = scratch_root();
  FileSet set;
  for (auto& [path, bytes] : bundle.files) set.files[(root / path).lexically_normal().string()] = std::move(bytes);
  set.main_path = (root / bundle.main_path.value_or(std::string(default_main))).lexically_normal();
  set.files[set.main_path.string()] = bundle.main;
  set.main = std::move(bundle.main);
  return set;
}

}  // namespace tarven_fuzz
