#pragma once

// glTF files whose buffer views are compressed with EXT_meshopt_compression are decoded
// before the glTF reader sees them: every view's data, decoded or copied, goes into one new
// binary buffer, and the asset is rewritten as a GLB without the extension.

#include "common_compiler/error.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common_compiler::mesh {

/// None when the file does not use the extension (found by a byte search first), else the
/// bytes of the new GLB. `path_text` is the file's path; external buffer files are read from
/// its directory.
std::expected<std::optional<std::string>, error::LoadError> transcode_if_compressed(std::string_view bytes,
                                                                                     std::string_view path_text);

/// Bytes `offset`..`offset + length` of buffer `index`, or "buffer index {} out of range",
/// "byte range {}+{} overflows usize for buffer {}", "byte range {}..{} out of buffer {}".
std::expected<std::span<const std::uint8_t>, std::string> slice(const std::vector<std::vector<std::uint8_t>>& buffers,
                                                                std::uint64_t index, std::uint64_t offset,
                                                                std::uint64_t length);

/// The total length of a GLB holding a JSON chunk of `json_length` bytes and a binary chunk
/// of `bin_length` bytes, both padded to multiples of 4, or a message when that length (or a
/// chunk's) does not fit the container's 32-bit length fields.
std::expected<std::uint32_t, std::string> glb_length(std::uint64_t json_length, std::uint64_t bin_length);

/// The GLB container: header, JSON chunk (padded with spaces) and binary chunk (padded with
/// zero bytes), always both chunks. The sizes must pass `glb_length`.
std::string build_glb(std::string_view json, std::span<const std::uint8_t> bin);

}  // namespace common_compiler::mesh
