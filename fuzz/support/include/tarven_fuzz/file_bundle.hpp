#pragma once

// Several files carried in one fuzz input, so that a mutation can reach an included
// model, a package manifest or a mesh buffer as well as the main file:
//
//   <main file bytes>
//   \n%%file <relative path>\n<bytes of that file>
//   \n%%file <relative path>\n<bytes>...
//
// An input that starts with "%%file <path>\n" names its main file too. A path is kept
// only when it is relative, made of letters, digits, '.', '_', '-' and '/', and has no
// ".." or empty component; a part with any other path is dropped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarven_fuzz {

struct FileBundle {
  /// The main file's path when the input names it.
  std::optional<std::string> main_path;
  std::string main;
  /// (relative path, bytes) of the other files in input order; a later part of the same
  /// path replaces an earlier one when the set is built.
  std::vector<std::pair<std::string, std::string>> files;
};

/// The text that starts every part after the first.
inline constexpr std::string_view kFileMarker = "\n%%file ";

FileBundle split_bundle(std::span<const std::uint8_t> input);

/// Whether `path` may name a file of a bundle (see above).
bool is_bundle_path(std::string_view path);

}  // namespace tarven_fuzz
