#pragma once

// The KTX 2.0 writer: identifier, header, index, level index (level 0 first), a basic data
// format descriptor derived from the vkFormat, the "KTXwriter" key, then the level data
// smallest level first, each level aligned to lcm(texel size, 4). No supercompression.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <vector>

#include "ktx/error.hpp"
#include "ktx/texture.hpp"

namespace ktx {

/// The file's bytes; fails when the texture's format, sizes or level data disagree.
std::expected<std::vector<std::byte>, Error> encode(const Texture& texture);

/// Encodes and writes the file at `path` (replacing it).
std::expected<void, Error> write_file(const Texture& texture, const std::filesystem::path& path);

}  // namespace ktx
