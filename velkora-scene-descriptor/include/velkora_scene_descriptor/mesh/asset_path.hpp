#pragma once

// The identity of one loaded mesh: where its bytes live and, optionally, one item inside
// that source. Mesh cooking labels meshes and writes messages with its text form.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velkora_scene_descriptor::mesh {

/// A mesh held in memory, known by name.
struct MemoryLocation {
  std::string name;
  bool operator==(const MemoryLocation&) const = default;
};

/// A mesh file. Paths compare byte for byte.
struct FileLocation {
  std::filesystem::path path;
  bool operator==(const FileLocation& other) const { return path.native() == other.path.native(); }
};

/// `Memory` (index 0) or `File` (index 1).
struct AssetLocation : std::variant<MemoryLocation, FileLocation> {
  using variant::variant;
};

struct AssetPath {
  AssetLocation location;
  /// One item inside the located source, such as one mesh of a multi-mesh file; absent:
  /// the whole source.
  std::optional<std::string> in_file_path;

  /// The same location with `in_file_path` set (replaced, not extended).
  AssetPath with_in_file_path(std::string_view in_file_path) const;

  /// The text form: "memory:{name}" or the file's path (invalid UTF-8 shown with
  /// U+FFFD), then "#{in_file_path}" when present. Nothing is quoted or escaped.
  std::string to_string() const;

  /// Equal when location kind, location value and in-file item are.
  bool operator==(const AssetPath&) const = default;
};

}  // namespace velkora_scene_descriptor::mesh

template <>
struct std::hash<velkora_scene_descriptor::mesh::AssetPath> {
  /// Hashes what equality compares: kind, name or path bytes, and in-file item.
  std::size_t operator()(const velkora_scene_descriptor::mesh::AssetPath& path) const noexcept;
};
