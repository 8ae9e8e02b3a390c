#pragma once

// The files of one fuzz input placed under a scratch directory: held in memory for the
// readers that fetch through the file-fetch interface, and written out for the readers
// that open files themselves (external glTF buffers).

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include <common_compiler_testing/memory_loader.hpp>

namespace tarven_fuzz {

struct FileSet {
  /// Absolute path of the main file, under `root`.
  std::filesystem::path main_path;
  std::string main;
  /// Every file of the input, the main one included, keyed by absolute path text.
  std::map<std::string, std::string> files;

  /// The files served from memory.
  common_compiler_testing::MemoryLoader loader() const { return common_compiler_testing::MemoryLoader(files); }

  /// Replaces the contents of the scratch root by the input's files: all but the main
  /// one, which the readers take from memory, unless `main` says it is written out too
  /// (for readers that open the main file themselves).
  enum class MainFile { FromMemory, WrittenOut };
  void write_files(MainFile main = MainFile::FromMemory) const;
};

/// The directory this process places its inputs under (in /dev/shm, else the system's
/// temporary directory; named after the process id, removed at exit).
const std::filesystem::path& scratch_root();

/// The input split into its files (file_bundle.hpp); the main file is `default_main`
/// unless the input names it.
FileSet make_file_set(std::span<const std::uint8_t> input, std::string_view default_main);

}  // namespace tarven_fuzz
