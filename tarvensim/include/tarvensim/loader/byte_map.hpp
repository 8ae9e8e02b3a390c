#pragma once

// File contents fetched ahead of compilation, keyed by resolved path.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common_compiler/error.hpp"

namespace tarvensim::loader {

/// Resolved file path (compared exactly) → the file's bytes; an entry without bytes
/// stands for a file its provider could not deliver.
using ByteMap = std::map<std::filesystem::path, std::optional<std::string>>;

/// `normalize_path(base / text)`; an absolute `text` replaces `base`.
std::filesystem::path resolve_asset_path(const std::filesystem::path& base, const std::filesystem::path& text);

/// The whole file at `path`, which must be a regular file (links followed):
/// `IoError` {path, "read_to_buf failed", system error} when it cannot be inspected
/// or read, `InvalidPath` {path, "asset file is not a regular file"} for a
/// directory, FIFO, device or socket (reading one could block or never end).
std::expected<std::string, common_compiler::error::LoadError> read_asset_file(const std::filesystem::path& path);

}  // namespace tarvensim::loader
