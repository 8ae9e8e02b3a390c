#pragma once

// URDF bytes to a scene-descriptor World: read the robot, compile it, find the
// robot's packages and rewrite its `package://` asset paths. The compile's warnings
// reach the log (target "urdf2vsd") only when the whole load succeeds.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <common_compiler/error.hpp>
#include <common_compiler/load.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "urdf2vsd/convert/world.hpp"
#include "urdf2vsd/robot.hpp"

namespace urdf2vsd::async_load {

using common_compiler::error::LoadError;

std::expected<velkora_scene_descriptor::World, LoadError> compile_from_buf_async(
    std::string_view bytes, const std::optional<std::filesystem::path>& source_path,
    const common_compiler::AsyncLoad2Buf& loader);

/// The robot description, or "URDF buffer is not valid UTF-8 at line: {}", or the
/// reader's error.
std::expected<urdf::Robot, std::string> parse_urdf(std::string_view bytes);

/// `Parse` with "Failed to parse URDF `{}`: {}" when the path is known, else the text alone.
LoadError parse_error(const std::string& text, const std::optional<std::filesystem::path>& source_path);

/// `compile_world`, then the masses of the floating roots, with the source path
/// stored in the World; an error is `Compile` with "Failed to compile URDF `{}`: {}"
/// when the path is known, else the text alone.
std::expected<convert::world::CompiledWorld, LoadError> compile_robot(
    const urdf::Robot& robot, const std::optional<std::filesystem::path>& source_path);

}  // namespace urdf2vsd::async_load
