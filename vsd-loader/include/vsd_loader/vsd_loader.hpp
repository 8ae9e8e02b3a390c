#pragma once

// The scene loader: a scene-descriptor file held in memory becomes one finished
// World, with every model its composition includes loaded by the reader that the
// model file's extension names and merged in.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include <common_compiler/error.hpp>
#include <common_compiler/include_checker.hpp>
#include <common_compiler/load.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "vsd_loader/vsdx.hpp"

namespace vsd_loader {

using common_compiler::error::LoadError;

/// A JSON scene-descriptor or composition file and its path.
std::expected<velkora_scene_descriptor::World, LoadError> from_buf_async(std::string_view bytes,
                                                                         const std::filesystem::path& source_path,
                                                                         const common_compiler::AsyncLoad2Buf& loader);

/// A MessagePack scene-descriptor or composition file and its path.
std::expected<velkora_scene_descriptor::World, LoadError> from_msgpack_buf_async(
    std::span<const std::uint8_t> bytes, const std::filesystem::path& source_path,
    const common_compiler::AsyncLoad2Buf& loader);

/// Loads `includes` (absolute, normalised paths) in order, each merged into `target`
/// under its composed name and pose before its own includes; the first failure ends
/// the loop. Each file stays on `stack` while it and its includes load. The include tree
/// is walked without recursion, however long its chains.
std::expected<void, LoadError> load_recursive_async(const vsdx::Include& parent, const std::vector<vsdx::Include>& includes,
                                                    const common_compiler::AsyncLoad2Buf& loader,
                                                    velkora_scene_descriptor::World& target,
                                                    common_compiler::CycleIncludeChecker& stack);

/// One model file fetched and read by its exact extension: "xml" MJCF, "urdf"/"URDF"
/// URDF, "usd"/"usda"/"usdc" USD, "json" and "vsdb" scene descriptors; anything else
/// "Unsupported file format: {}". The file is fetched first, whatever its extension.
/// The MJCF reader enters its file on `stack` for the expansion of its own includes,
/// so an MJCF file must not be on `stack` already.
std::expected<vsdx::VsdX, LoadError> load_into_vsdx_async(const std::filesystem::path& path,
                                                          const common_compiler::AsyncLoad2Buf& loader,
                                                          common_compiler::CycleIncludeChecker& stack);

}  // namespace vsd_loader
