#pragma once

// Options, whole-call errors and the report of an offline decomposition to files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvensim_coacd::bake {

struct DecomposeOptions {
  /// "convex_parts" (a folder beside each source), a directory, or one .obj/.stl file.
  std::string output = "convex_parts";
  double threshold = 0.1;
  std::int32_t max_convex_hull = 64;
  /// Plan and report the output names without writing anything.
  bool dry_run = false;
};

struct DirectoryInputFileOutput {
  std::string output;
};
struct UnsupportedOutputExtension {
  std::string output;
  /// Lower case, without the dot.
  std::string extension;
};

/// Ends the whole call.
struct DecomposeError : std::variant<DirectoryInputFileOutput, UnsupportedOutputExtension> {
  using variant::variant;
  std::string message() const;
};

struct MeshReport {
  std::string name;
  /// Parts produced (planned, in a dry run).
  std::size_t part_count = 0;
  /// Output names; empty when nothing was written for this mesh.
  std::vector<std::string> part_files;
  /// Empty on success.
  std::string skipped_reason;

  bool operator==(const MeshReport&) const = default;
};

struct FileReport {
  std::string path;
  std::vector<MeshReport> meshes;
  /// Why the file could not be processed at all.
  std::optional<std::string> fatal_error;

  bool operator==(const FileReport&) const = default;
};

struct DecomposeReport {
  /// In processing order.
  std::vector<FileReport> files;
};

}  // namespace tarvensim_coacd::bake
