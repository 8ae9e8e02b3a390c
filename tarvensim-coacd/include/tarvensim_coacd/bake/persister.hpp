#pragma once

// Writing the convex-part file of one source file.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tarvensim_coacd/bake/output.hpp"
#include "tarvensim_coacd/bake/part_text.hpp"

namespace tarvensim_coacd::bake {

struct NoUsableStem {
  std::string name;
};
struct Io {
  std::filesystem::path path;
  std::string error;
};

/// Fails the meshes of one source file.
struct PersistError : std::variant<NoUsableStem, Io> {
  using variant::variant;
  std::string message() const;
};

/// Writes all parts of `meshes` into one file (created with its missing directories, or
/// replaced): OBJ below "convex_parts" beside the source by default, OBJ below a
/// directory target, the explicit file in its format; returns the one reported name
/// (OutputTarget::planned_part_path). The label must have a usable stem.
std::expected<std::vector<std::string>, PersistError> persist_file_parts(const OutputTarget& target,
                                                                         const std::filesystem::path& source_directory,
                                                                         const std::filesystem::path& label,
                                                                         std::span<const PendingMeshOutput> meshes);

}  // namespace tarvensim_coacd::bake
