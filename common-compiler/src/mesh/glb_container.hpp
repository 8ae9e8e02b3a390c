#pragma once

// Splitting a GLB file into its JSON chunk and its binary chunk.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace common_compiler::mesh {

struct GlbChunks {
  std::string_view json;
  /// The second chunk, when it is a binary ("BIN") chunk.
  std::optional<std::span<const std::uint8_t>> bin;
};

/// The chunks of `bytes` (which start with "glTF"), or a message: a short header, a version
/// other than 2, a length field that differs from the file size, a first chunk that is not
/// JSON, or a chunk running past the end.
std::expected<GlbChunks, std::string> split_glb(std::string_view bytes);

}  // namespace common_compiler::mesh
