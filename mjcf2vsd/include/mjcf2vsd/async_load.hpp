#pragma once

// Entry points: MJCF text or file -> scene-descriptor World, through include expansion,
// reading, asset path resolution and the model compile. Synchronous over the file-fetch
// interface.

#include <common_compiler/include_checker.hpp>
#include <common_compiler/load.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "mjcf2vsd/common.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace mjcf2vsd::async_load {

/// `include_checker` null: a fresh checker owned by the call.
common::Result<velkora_scene_descriptor::World> compile_from_buf_async(
    std::string_view text, const std::optional<std::filesystem::path>& source_path,
    const common_compiler::AsyncLoad2Buf& loader, common_compiler::CycleIncludeChecker* include_checker = nullptr);

/// Reads `path` through the loader (its error is returned unchanged), then compiles the text.
common::Result<velkora_scene_descriptor::World> compile_from_file_async(
    const std::filesystem::path& path, const common_compiler::AsyncLoad2Buf& loader,
    common_compiler::CycleIncludeChecker* include_checker = nullptr);

}  // namespace mjcf2vsd::async_load
