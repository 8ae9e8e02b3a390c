#pragma once

// ROS packages of a URDF file: the manifests (package.xml) in the file's directory
// and its ancestors name packages, and `package://<package>/<path>` asset paths
// become file paths relative to the URDF file's directory.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <common_compiler/error.hpp>
#include <common_compiler/load.hpp>
#include <velkora_scene_descriptor/assets.hpp>

namespace urdf2vsd::package {

using common_compiler::error::LoadError;

/// Package name to its directory, relative to the URDF file's directory and made
/// only of ".." steps (empty for the file's own directory).
using PackageRoots = std::map<std::string, std::filesystem::path>;

/// Searches the source file's directory and each ancestor, nearest first, for a
/// manifest; the nearest manifest of a name wins.
std::expected<PackageRoots, LoadError> discover_package_roots(const std::filesystem::path& source_path,
                                                              const common_compiler::AsyncLoad2Buf& loader);

/// ".." once per component by which `from` is deeper than `ancestor` (components
/// are counted, not compared); empty when it is not deeper.
std::filesystem::path relative_ancestor_from(const std::filesystem::path& from, const std::filesystem::path& ancestor);

/// Rewrites the `package://` paths of every mesh file and texture file; the first
/// error is returned at once (earlier paths stay rewritten).
std::expected<void, LoadError> resolve_asset_paths(velkora_scene_descriptor::assets::AssetSpecs& assets,
                                                   const PackageRoots& roots);

/// A mesh file named by a `package://` URI whose package no manifest names resolves
/// to the text after "package://" (below the URDF file's directory); when no file is
/// there the URI cannot be followed: `InvalidPath` {uri, "package `{}` is named by no
/// package.xml in `{dir}` or its ancestors, and `{dir}/{rest}` does not exist"}.
std::expected<void, LoadError> check_unknown_packages(const velkora_scene_descriptor::assets::AssetSpecs& assets,
                                                      const PackageRoots& roots,
                                                      const std::filesystem::path& source_path,
                                                      const common_compiler::AsyncLoad2Buf& loader);

/// None when `path` is no `package://` URI (left to the caller), else its file path.
/// A package without manifest resolves to the URI's text after "package://".
std::expected<std::optional<std::filesystem::path>, LoadError> resolve_package_uri(const std::filesystem::path& path,
                                                                                   const PackageRoots& roots);

/// The asset part of a URI as a relative path: "." and empty segments dropped,
/// ".." applied; escaping the package directory is an error.
std::expected<std::filesystem::path, LoadError> normalize_asset_segments(std::string_view uri,
                                                                         std::string_view asset_part);

/// `InvalidPath` {uri, "invalid package URI: {message}"}.
LoadError invalid_package_uri(std::string_view uri, std::string_view message);

/// `InvalidPath` {path, reason}.
LoadError invalid_path(const std::filesystem::path& path, std::string reason);

}  // namespace urdf2vsd::package
