#pragma once

// Asset paths: "source://path#label". The source names where the path is read (none:
// the default file source), the path is normalised lexically ("." dropped, ".."
// folded into the name before it, backslashes read as "/"), and the label names a
// part of the asset. An empty path is refused.
//
//   AssetPath::parse("embedded://fonts/../ui/Inter.ttf#regular")
//     → source "embedded", path "ui/Inter.ttf", label "regular"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app_framework::asset {

struct AssetPathError {
  std::string text;
  const std::string& message() const { return text; }
};

struct AssetPath {
  /// Empty for the default source.
  std::string source;
  std::filesystem::path path;
  std::optional<std::string> label;

  static std::expected<AssetPath, AssetPathError> parse(std::string_view text);
  /// The text `parse` reads back to this path.
  std::string to_string() const;
  /// The file name's extension after its last dot, in lower case; empty without one.
  std::string extension() const;
  /// Whether the path leaves the source's folder ("../a" or an absolute path).
  bool leaves_root() const;

  friend auto operator<=>(const AssetPath&, const AssetPath&) = default;
};

}  // namespace app_framework::asset
