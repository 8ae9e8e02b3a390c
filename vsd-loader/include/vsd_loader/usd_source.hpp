#pragma once

// USD stages are opened from the local file system by path, never from fetched bytes.

#include <expected>
#include <filesystem>
#include <string_view>

#include <common_compiler/error.hpp>
#include <velkora_scene_descriptor/world.hpp>

namespace vsd_loader::usd_source {

using common_compiler::error::LoadError;

/// Checks that `path` names a regular file (links followed). Fails with `InvalidPath`
/// "failed to access filesystem-backed {kind} source: {system error}" or
/// "filesystem-backed {kind} source is not a file".
std::expected<void, LoadError> require_regular_file(const std::filesystem::path& path, std::string_view kind);

/// The stage in the local file `path` as a World. After the file check, a conversion error
/// is `Compile` "failed to compile USD `{path}`: {error}"; a converted stage's composition
/// diagnostics are logged before the World is returned.
std::expected<velkora_scene_descriptor::World, LoadError> compile_usd_file(const std::filesystem::path& path);

}  // namespace vsd_loader::usd_source
