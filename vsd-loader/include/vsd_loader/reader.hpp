#pragma once

// Reading composition files from JSON or MessagePack, anchoring their relative paths,
// merging included models into the scene and finishing a loaded scene.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

#include <common_compiler/error.hpp>
#include <common_compiler/load.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "vsd_loader/vsdx.hpp"

namespace vsd_loader::reader {

using common_compiler::error::LoadError;

/// A JSON file as a composition. The inner extension of the file name picks the
/// record: robot.vsd.json is a bare scene, scene.vsdx.json a composition; any other
/// name is tried as a composition, then as a bare scene. A document whose top level is
/// an object with a key "includes" or "vsd" is meant as a composition, so its failure
/// as one is reported rather than retried as a bare scene. Fails with `InvalidPath`
/// "path has no file stem", or `Parse` with the reader's message. A UTF-8 byte order
/// mark is skipped; UTF-16 and UTF-32 text is refused, naming the encoding.
std::expected<vsdx::VsdX, LoadError> deserialize_vsdx(std::string_view bytes, const std::filesystem::path& path);

/// A MessagePack file as a composition, else as a bare scene; the same rule for maps
/// with a text key "includes" or "vsd". Fails with `Parse`, the reader's message
/// followed by " at byte {offset}" of the marker where the read stopped.
std::expected<vsdx::VsdX, LoadError> deserialize_vsdx_msgpack(std::span<const std::uint8_t> bytes);

/// `base` made absolute: the empty directory (of a bare file name) is the working
/// directory; a relative one is joined to it, "." and repeated separators dropped.
/// Fails with `IoError` "Failed to absolute" on `base`.
std::expected<std::filesystem::path, LoadError> absolute_dir(const std::filesystem::path& base);

/// The asset paths of the composition's own scene and the paths of its includes,
/// joined onto the absolute `base` and normalised lexically.
std::expected<void, LoadError> add_absolute_base_to_vsdx(vsdx::VsdX& vsdx, const std::filesystem::path& base);

/// Names `child` after `include` (suffix "/{full name}" on every name), places it at
/// the include's pose, lets the include's switches replace the target's sections, then
/// merges the rest with `World::merge`. Fails with `Compile` "included vsd must have
/// name", "failed to build transformed vsd: {}" or "Failed to merge vsd: {}".
std::expected<void, LoadError> merge_vsd(velkora_scene_descriptor::World child, velkora_scene_descriptor::World& target,
                                         const vsdx::Include& include);

/// The finished scene of a composition read from the file `source_path`: its paths
/// anchored to the file's directory, every include loaded and merged depth-first, the
/// whole checked ("Scene validation failed: {}") and tagged with `source_path`.
std::expected<velkora_scene_descriptor::World, LoadError> from_raw_async(vsdx::VsdX vsdx,
                                                                         const std::filesystem::path& source_path,
                                                                         const common_compiler::AsyncLoad2Buf& loader);

}  // namespace vsd_loader::reader
