/*
 * Rewrites paths by their components or text, without resolving symbolic links; the system is
 * asked just for the current directory, in to_absolute. relative_from chooses by whether each side
 * is absolute: two absolute paths go to diff_absolute_paths, which normalizes both before
 * comparing, and two relative ones to relative_text. Failures come back as a PathError, except
 * that parent_path faults when there is no parent.
 */
#include "tarven_utils/path.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "path_components.hpp"
#include "path_text.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_utils::path {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAbsoluteFailure = "Failed to absolute";

std::expected<fs::path, PathError> absolute_of(fs::path path) {
  if (auto made = to_absolute(path); !made) return std::unexpected(std::move(made.error()));
  return path;
}

/// Both paths relative: compared by their text parts.
std::expected<fs::path, PathError> relative_text(const fs::path& self, const fs::path& base) {
  const std::vector<std::string> s = text_parts(self);
  const std::vector<std::string> b = text_parts(base);
  const auto [s_rest, b_rest] = std::mismatch(s.begin(), s.end(), b.begin(), b.end());

  std::string result;
  // A base that climbs out (a leading ".." left over) cannot be reached from self.
  if (b_rest == b.end() || *b_rest != "..") {
    // One ".." for each base part past the shared start, then the rest of self: "a/b/c" relative
    // to "a/d" gives "../b/c".
    std::vector<std::string> parts(static_cast<std::size_t>(std::distance(b_rest, b.end())), "..");
    parts.insert(parts.end(), s_rest, s.end());
    for (const std::string& part : parts) {
      if (!result.empty()) result += '/';
      result += part;
    }
  }
  if (!result.empty()) return fs::path(result);
  if (s == b) return fs::path();
  // Reached when the base climbs out, as "../x" does against "a"; the result is then an absolute
  // path, not a relative one.
  return absolute_of(self);
}

}  // namespace

std::string PathError::message() const {
  return fmt::format("{}: {}: {}", desc, path.native(), e.message());
}

std::expected<fs::path, PathError> relative_from(const fs::path& self, const fs::path& base) {
  const bool self_absolute = self.is_absolute();
  const bool base_absolute = base.is_absolute();
  if (self_absolute && base_absolute) return diff_absolute_paths(self, base);
  if (self_absolute) return self;
  // Self is resolved against the current directory here, and the base has no part in the result.
  if (base_absolute) return absolute_of(self);
  return relative_text(self, base);
}

// Drops the last component, so "a/b/" gives "a" and a lone "a" gives an empty path; an empty path
// and the root itself fault.
fs::path parent_path(const fs::path& path) {
  std::vector<Component> parts = components(path);
  if (parts.empty() || parts.back().kind == ComponentKind::Root) {
    fault("Path has no parent: " + path.native());
  }
  parts.pop_back();
  return join_components(parts);
}

std::expected<void, PathError> to_absolute(fs::path& path) {
  if (path.empty()) {
    // Without this check an empty path would turn into the current directory.
    return std::unexpected(PathError{
        {}, {std::make_error_code(std::errc::invalid_argument), "cannot make an empty path absolute"}, kAbsoluteFailure});
  }
  std::vector<Component> parts;
  if (!path.is_absolute()) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (ec) return std::unexpected(PathError{path, {ec, ec.message()}, kAbsoluteFailure});
    parts = components(cwd);
  }
  for (Component& part : components(path)) {
    // Any ".." is kept: with "/w" as the current directory, "./a" becomes "/w/a" but "../a"
    // becomes "/w/../a".
    if (part.kind != ComponentKind::CurDir) parts.push_back(std::move(part));
  }
  path = join_components(parts);
  return {};
}

std::expected<void, PathError> rebase_path(fs::path& path, const fs::path& base) {
  auto rebased = relative_from(path, base);
  if (!rebased) return std::unexpected(std::move(rebased.error()));
  // Assigned only on success, so a failure leaves the caller's path as it was.
  path = std::move(*rebased);
  return {};
}

fs::path normalize_path(const fs::path& path) {
  std::vector<Component> result;
  for (Component& part : components(path)) {
    switch (part.kind) {
      case ComponentKind::Root:
        result.assign(1, std::move(part));
        break;
      case ComponentKind::CurDir:
        break;
      case ComponentKind::ParentDir:
        if (result.empty() || result.back().kind == ComponentKind::ParentDir) {
          // With no name before it to cancel, the ".." stays: "../a/../../b" gives "../../b".
          result.push_back(std::move(part));
        } else if (result.back().kind != ComponentKind::Root) {
          // The ".." cancels the name before it; directly after the root it is dropped instead, so
          // "/../a" gives "/a".
          result.pop_back();
        }
        break;
      case ComponentKind::Normal:
        result.push_back(std::move(part));
        break;
    }
  }
  return join_components(result);
}

fs::path diff_absolute_paths(const fs::path& path, const fs::path& base) {
  const fs::path normalized = normalize_path(path);
  const std::vector<Component> p = components(normalized);
  const std::vector<Component> b = components(normalize_path(base));
  if (p.empty() || b.empty()) return normalized;
  const auto [p_rest, b_rest] = std::mismatch(p.begin(), p.end(), b.begin(), b.end());
  if (p_rest == p.begin()) return normalized;

  std::vector<Component> result(static_cast<std::size_t>(std::distance(b_rest, b.end())),
                                Component{ComponentKind::ParentDir, {}});
  std::copy_if(p_rest, p.end(), std::back_inserter(result),
               [](const Component& c) { return c.kind == ComponentKind::Normal; });
  // Equal absolute paths leave no components and give ".", whereas relative_text gives an empty
  // path for equal parts.
  if (result.empty()) return ".";
  return join_components(result);
}

}  // namespace tarven_utils::path
