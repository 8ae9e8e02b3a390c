#include "urdf2vsd/package.hpp"

#include <iterator>
#include <vector>

#include <fmt/core.h>
#include <mjcf_parser/xml/dom.hpp>
#include <mjcf_parser/xml/escape.hpp>
#include <tarven_utils/utf8.hpp>

namespace urdf2vsd::package {

namespace {

// Matches `C:` and `c:mesh.stl` but not `ab:c`. On Windows, joining such a segment to a path can
// discard what stands before it, so the callers refuse it on every platform.
bool has_drive_prefix(std::string_view segment) {
  const auto is_ascii_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return segment.size() >= 2 && is_ascii_letter(segment[0]) && segment[1] == ':';
}

// Gives an empty view for blank input. For " my_pkg\n" the first and last kept positions are 1 and
// 6, so six characters remain.
std::string_view trim(std::string_view s) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const std::size_t start = s.find_first_not_of(space);
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of(space) - start + 1);
}

/// The package name a manifest declares, or the reason it declares none.
std::expected<std::string, std::string> manifest_package_name(const std::string& bytes) {
  // Tested before parsing so that a wrong encoding gets its own message.
  if (!tarven_utils::text::is_valid_utf8(bytes)) {
    return std::unexpected(std::string("failed to parse package manifest as UTF-8: invalid UTF-8 sequence"));
  }
  auto document = mjcf_parser::xml::parse_document(bytes);
  if (!document) return std::unexpected(fmt::format("failed to parse package manifest: {}", document.error().message()));
  // A document type declaration can define entities, so a manifest that has one is refused before
  // its root is looked at.
  for (const auto& node : document->nodes) {
    if (const auto* markup = node.markup(); markup && markup->kind == mjcf_parser::xml::Markup::Kind::doctype) {
      return std::unexpected(std::string("failed to parse package manifest: document type declarations are not allowed"));
    }
  }
  const auto* root = document->root();
  if (!root || root->name != "package") {
    return std::unexpected(std::string("failed to parse package manifest: root element must be <package>"));
  }
  constexpr const char* no_name = "package manifest has no non-empty direct <name> element";
  for (const auto& child : root->children) {
    const auto* element = child.element();
    // Only direct children of the root are visited, so a `<name>` nested deeper does not count.
    if (!element || element->name != "name") continue;
    // Only the first <name> counts; its text is its first child node.
    if (element->children.empty()) return std::unexpected(std::string(no_name));
    const auto* text = element->children.front().markup();
    // An element or a comment in first place means no name, even if text follows it.
    if (!text || (text->kind != mjcf_parser::xml::Markup::Kind::text &&
                  text->kind != mjcf_parser::xml::Markup::Kind::cdata)) {
      return std::unexpected(std::string(no_name));
    }
    std::string value = text->raw;
    // Character data holds escapes, CDATA does not: `a&amp;b` becomes `a&b` as text and stays as
    // written in CDATA.
    if (text->kind == mjcf_parser::xml::Markup::Kind::text) {
      auto unescaped = mjcf_parser::xml::unescape(text->raw);
      if (!unescaped) return std::unexpected(fmt::format("failed to parse package manifest: {}", unescaped.error()));
      value = std::move(*unescaped);
    }
    // The view points into `value`, so the name is copied on return.
    const std::string_view name = trim(value);
    if (name.empty()) return std::unexpected(std::string(no_name));
    return std::string(name);
  }
  return std::unexpected(std::string(no_name));
}

}  // namespace

LoadError invalid_path(const std::filesystem::path& path, std::string reason) {
  return LoadError{LoadError::InvalidPath{path, std::move(reason)}};
}

// The error carries the whole URI in place of a file path, so the user sees it as written.
LoadError invalid_package_uri(std::string_view uri, std::string_view message) {
  return invalid_path(std::filesystem::path(std::string(uri)), fmt::format("invalid package URI: {}", message));
}

// Expects `ancestor` to be a leading part of `from`, both normalized alike, since it only compares
// the number of components. From `/a/b/c` to `/a` that is 4 - 2 = 2, giving `../..`; for equal
// paths the result is empty.
std::filesystem::path relative_ancestor_from(const std::filesystem::path& from, const std::filesystem::path& ancestor) {
  const auto depth = std::distance(from.begin(), from.end()) - std::distance(ancestor.begin(), ancestor.end());
  std::filesystem::path up;
  for (auto i = depth; i > 0; --i) up /= "..";
  return up;
}

// Climbs from the directory of the source to the top. With the source at `/ws/robot/urdf/r.urdf`
// and a manifest in `/ws/robot` that names `arm`, the map holds `arm` with the root `..`.
std::expected<PackageRoots, LoadError> discover_package_roots(const std::filesystem::path& source_path,
                                                              const common_compiler::AsyncLoad2Buf& loader) {
  const std::filesystem::path normalized = common_compiler::normalize_source_path(source_path);
  if (normalized.empty() || normalized == normalized.root_path()) {
    return std::unexpected(invalid_path(source_path, "source path has no containing directory"));
  }
  const std::filesystem::path parent = normalized.parent_path();
  PackageRoots roots;
  // The stop test sits at the end of the body so that the topmost directory is searched too. It is
  // also what ends the loop, because the parent of a root path is that same path.
  for (std::filesystem::path directory = parent;; directory = directory.parent_path()) {
    const std::filesystem::path manifest = directory / "package.xml";
    if (loader.exists(manifest)) {
      auto bytes = loader.try_load_async(manifest);
      // A directory without a manifest is passed over, but one that cannot be read or names no
      // package fails the whole search, even far above the source.
      if (!bytes) {
        return std::unexpected(
            invalid_path(manifest, fmt::format("failed to read package manifest: {}", bytes.error().message())));
      }
      auto name = manifest_package_name(*bytes);
      if (!name) return std::unexpected(invalid_path(manifest, name.error()));
      // The first entry is kept, so of two manifests with the same name the one nearest to the
      // source wins.
      roots.try_emplace(*name, relative_ancestor_from(parent, directory));
    }
    if (directory.empty() || directory == directory.root_path()) break;
  }
  return roots;
}

// Resolves `.`, `..` and empty segments by text alone, without touching the disk.
// `meshes/../a//b.stl` pushes `meshes`, pops it, pushes `a`, skips the empty segment and pushes
// `b.stl`, giving `a/b.stl`.
std::expected<std::filesystem::path, LoadError> normalize_asset_segments(std::string_view uri,
                                                                         std::string_view asset_part) {
  if (asset_part.starts_with('/')) return std::unexpected(invalid_package_uri(uri, "asset path must be relative"));
  std::vector<std::string_view> stack;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = asset_part.find('/', start);
    const std::string_view segment =
        asset_part.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Tested on each segment as it is read, so one that a later `..` would remove is refused as
    // well.
    if (has_drive_prefix(segment)) {
      return std::unexpected(invalid_package_uri(uri, "package URI segments must not begin with an ASCII drive prefix"));
    }
    if (segment == "..") {
      // Fails at the moment the path climbs above its root: `a/../../x` is refused at the second
      // `..`, although it goes down again afterwards.
      if (stack.empty()) {
        return std::unexpected(
            invalid_path(std::filesystem::path(std::string(uri)), "package URI asset path escapes its package root"));
      }
      stack.pop_back();
    } else if (!segment.empty() && segment != ".") {
      stack.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // Input that is not empty can still end here: `a/..` and `.` leave nothing on the stack.
  if (stack.empty()) return std::unexpected(invalid_package_uri(uri, "asset path must be non-empty"));
  std::filesystem::path joined;
  for (const std::string_view segment : stack) joined /= std::string(segment);
  return joined;
}

// Has three outcomes: an empty optional for a path that is not a package URI, which callers leave
// alone; a path for one that resolves; an error for one that is malformed.
std::expected<std::optional<std::filesystem::path>, LoadError> resolve_package_uri(const std::filesystem::path& path,
                                                                                   const PackageRoots& roots) {
  constexpr std::string_view scheme = "package://";
  const std::string& uri = path.native();
  // The scheme is matched by case, and a path that is not valid UTF-8 counts as an ordinary file
  // path, not as an error.
  if (!tarven_utils::text::is_valid_utf8(uri) || uri.size() < 10 || !uri.starts_with(scheme)) {
    return std::optional<std::filesystem::path>();
  }
  const std::string_view rest = std::string_view(uri).substr(scheme.size());
  // Segments are split at `/` only, so a backslash would slip through as part of a name, yet act
  // as a separator on Windows.
  if (rest.find('\\') != std::string_view::npos) {
    return std::unexpected(invalid_package_uri(uri, "backslash is not allowed in package URIs"));
  }
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    return std::unexpected(invalid_package_uri(uri, "expected package://<package>/<path>"));
  }
  const std::string_view package = rest.substr(0, slash);
  const std::string_view asset_part = rest.substr(slash + 1);
  if (package.empty()) return std::unexpected(invalid_package_uri(uri, "package name must be non-empty"));
  if (package == "." || package == "..") {
    return std::unexpected(invalid_package_uri(uri, "package name must not be `.` or `..`"));
  }
  if (has_drive_prefix(package)) {
    return std::unexpected(invalid_package_uri(uri, "package URI segments must not begin with an ASCII drive prefix"));
  }
  if (asset_part.empty()) return std::unexpected(invalid_package_uri(uri, "asset path must be non-empty"));
  // Done before the package is looked up, so a URI that escapes its root fails whether or not the
  // package is known.
  auto normalized = normalize_asset_segments(uri, asset_part);
  if (!normalized) return std::unexpected(normalized.error());
  const auto root = roots.find(std::string(package));
  if (root == roots.end()) return std::optional<std::filesystem::path>(std::filesystem::path(std::string(rest)));
  return std::optional<std::filesystem::path>(root->second / *normalized);
}

// Fails on a mesh whose package no manifest names, unless a file exists at the fallback path that
// `resolve_package_uri` gives for it.
std::expected<void, LoadError> check_unknown_packages(const velkora_scene_descriptor::assets::AssetSpecs& assets,
                                                      const PackageRoots& roots,
                                                      const std::filesystem::path& source_path,
                                                      const common_compiler::AsyncLoad2Buf& loader) {
  constexpr std::string_view scheme = "package://";
  const std::filesystem::path directory = common_compiler::normalize_source_path(source_path).parent_path();
  for (const auto& [name, mesh] : assets.meshes) {
    const auto* file = std::get_if<velkora_scene_descriptor::mesh::MeshPath>(&mesh.source);
    if (file == nullptr) continue;
    auto resolved = resolve_package_uri(file->path, roots);
    // Malformed URIs are passed over here; `resolve_asset_paths` reports them, as it calls the
    // same resolver.
    if (!resolved || !*resolved) continue;
    const std::string& uri = file->path.native();
    const std::string_view rest = std::string_view(uri).substr(scheme.size());
    // The resolver has already insisted on a `/`, so the search finds one and the name ends before
    // it.
    const std::string package(rest.substr(0, rest.find('/')));
    if (roots.contains(package)) continue;
    // The fallback is relative to the source, so it is joined to that directory before the loader
    // is asked. The two stars open the expected, then the optional.
    const std::filesystem::path fallback = directory / **resolved;
    if (loader.exists(fallback)) continue;
    return std::unexpected(invalid_path(
        file->path, fmt::format("package `{}` is named by no package.xml in `{}` or its ancestors, and `{}` does not exist",
                                package, tarven_utils::text::utf8_lossy(directory.native()),
                                tarven_utils::text::utf8_lossy(fallback.native()))));
  }
  return {};
}

// Stops at the first bad URI, meshes before textures; paths rewritten before it keep their new
// value.
std::expected<void, LoadError> resolve_asset_paths(velkora_scene_descriptor::assets::AssetSpecs& assets,
                                                   const PackageRoots& roots) {
  const auto rewrite = [&](std::filesystem::path& path) -> std::expected<void, LoadError> {
    auto resolved = resolve_package_uri(path, roots);
    if (!resolved) return std::unexpected(resolved.error());
    if (*resolved) path = std::move(**resolved);
    return {};
  };
  for (auto& [name, mesh] : assets.meshes) {
    // Meshes and textures whose source is not a file have no path to rewrite and are skipped.
    if (auto* file = std::get_if<velkora_scene_descriptor::mesh::MeshPath>(&mesh.source)) {
      if (auto done = rewrite(file->path); !done) return done;
    }
  }
  for (auto& [name, texture] : assets.textures) {
    if (auto* file = std::get_if<velkora_scene_descriptor::visuals::TextureFile>(&texture.source)) {
      if (auto done = rewrite(file->value); !done) return done;
    }
  }
  return {};
}

}  // namespace urdf2vsd::package
