#pragma once

// Lexical path operations shared by the model readers and loaders: cleaning a
// joined path, expressing one path relative to another, rebasing, making a path
// absolute and taking its parent. Nothing here touches the file system except
// reading the current directory to make a relative path absolute: links are never
// resolved and no path is tested for existence. Comparisons are byte-exact.

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace tarven_utils::path {

/// An operating-system error: its kind and its message text.
struct IoError {
  std::error_code kind;
  std::string text;

  const std::string& message() const { return text; }
};

/// Failure of an operation that consults the operating system.
struct PathError {
  std::filesystem::path path;  // the path being processed
  IoError e;
  std::string desc;

  /// "<desc>: <path>: <e>".
  std::string message() const;
};

/// `self` expressed relative to `base`:
///  - both absolute: `diff_absolute_paths(self, base)`;
///  - `self` absolute, `base` relative: `self` unchanged;
///  - `self` relative, `base` absolute: `self` made absolute (not relative to `base`);
///  - both relative: ".." for each part of `base` past the common leading parts,
///    then the rest of `self`, on the text of both with backslashes read as "/";
///    `self` made absolute when `base` climbs out of what `self` can name, and the
///    empty path when both name the same place.
std::expected<std::filesystem::path, PathError> relative_from(const std::filesystem::path& self,
                                                              const std::filesystem::path& base);

/// The path without its last component. Faults with "Path has no parent: <path>"
/// for the empty path and the root.
std::filesystem::path parent_path(const std::filesystem::path& path);

/// Replaces `path` by its absolute form: joined to the current directory when
/// relative, "." components and repeated separators dropped, ".." kept. Fails for
/// the empty path and when the current directory cannot be read; `path` is then
/// unchanged.
std::expected<void, PathError> to_absolute(std::filesystem::path& path);

/// Replaces `path` by `relative_from(path, base)`; unchanged on failure.
std::expected<void, PathError> rebase_path(std::filesystem::path& path, const std::filesystem::path& base);

/// Lexical normalisation: "." dropped, each ".." removes the name before it (the
/// root absorbs it; a relative path keeps its leading ".."s). May be empty.
std::filesystem::path normalize_path(const std::filesystem::path& path);

/// The relative path from `base` to `path`, both meant to be absolute: ".." for
/// each component of `base` past the common leading ones, then the names of
/// `path` past them; "." when they are the same. Without a common leading
/// component (or with an empty side) the normalised `path` itself.
std::filesystem::path diff_absolute_paths(const std::filesystem::path& path, const std::filesystem::path& base);

}  // namespace tarven_utils::path
