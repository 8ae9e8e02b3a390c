#pragma once

// The KTX 2.0 reader: checks the identifier, the header's counts, every offset and length
// against the file, and each level's size against what the header implies; inflates
// Zstandard-supercompressed levels; refuses other schemes by name. Only the uncompressed
// formats of describe_format are read.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>

#include "ktx/error.hpp"
#include "ktx/texture.hpp"

namespace ktx {

std::expected<Texture, Error> decode(std::span<const std::byte> bytes);

std::expected<Texture, Error> read_file(const std::filesystem::path& path);

}  // namespace ktx
