#pragma once

// Where the part files of an offline decomposition go, and the names reported for them.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tarvensim_coacd/bake/report.hpp"

namespace tarvensim_coacd::bake {

enum class OutputFormat { Obj, Stl };

/// Each source file's parts go to the folder "convex_parts" beside it.
struct DefaultOutput {
  bool operator==(const DefaultOutput&) const = default;
};
/// All part files go below this directory.
struct DirectoryOutput {
  std::filesystem::path path;
  bool operator==(const DirectoryOutput&) const = default;
};
/// One explicit output file.
struct FileOutput {
  std::filesystem::path path;
  OutputFormat format = OutputFormat::Obj;
  bool operator==(const FileOutput&) const = default;
};

inline constexpr std::string_view kDefaultOutputDirectory = "convex_parts";

struct OutputTarget {
  std::variant<DefaultOutput, DirectoryOutput, FileOutput> kind;

  /// The name reported for the part file of a source file named `label`:
  /// "convex_parts/" + stem_part_path(label) by default, stem_part_path(label) for a
  /// directory, the file name of an explicit file.
  std::string planned_part_path(const std::filesystem::path& label) const;

  bool operator==(const OutputTarget&) const = default;
};

/// "convex_parts" is the default; a text ending in "/" or naming an existing directory,
/// or without extension, is a directory; ".obj" and ".stl" (any case) name a file;
/// other extensions fail with UnsupportedOutputExtension.
std::expected<OutputTarget, DecomposeError> parse_output(const std::string& output);

/// The file stem of `label`, when it has one that is valid UTF-8 and not empty.
std::optional<std::string> usable_stem(const std::filesystem::path& label);

/// The part file's name relative to its output directory: "{parent}/{stem}_convex.obj"
/// when the label has a non-empty, valid UTF-8 parent, else "{stem}_convex.obj"; the
/// stem is "mesh" when the label has no usable one.
std::string stem_part_path(const std::filesystem::path& label);

/// The path as text, invalid UTF-8 replaced.
std::string path_text(const std::filesystem::path& path);

/// The extension without its dot, lowered in ASCII; absent when the path has none or
/// it is not valid UTF-8 ("a." has the empty extension).
std::optional<std::string> lowered_extension(const std::filesystem::path& path);

}  // namespace tarvensim_coacd::bake
