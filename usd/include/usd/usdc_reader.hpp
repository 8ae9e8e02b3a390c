#pragma once

// Reads the binary form of a USD layer (a "crate" file, starting with "PXR-USDC") into a
// `Layer`, and opens a layer file of either form.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "usd/layer.hpp"
#include "usd/parse_error.hpp"

namespace usd {

/// Whether the bytes start like a crate file.
bool is_usdc(std::string_view bytes);

/// Crate files of versions 0.7.0 to 0.10.x. A damaged file is the error
/// "<file>: invalid USD crate file: <part> at byte <offset>: <what>" (a `ParseError`
/// without line and column): the section being read (or BOOTSTRAP, TOC, VALUES), the
/// byte offset in the file where reading stopped, and the offending value; an error in a
/// value ends with the field and spec it belongs to, "(field default of /Mesh.points)".
std::expected<Layer, ParseError> parse_usdc(std::string_view bytes, const std::string& file);

/// Reads a layer file: a crate when it starts with "PXR-USDC", whatever its extension,
/// otherwise text.
std::expected<Layer, ParseError> read_layer_file(const std::filesystem::path& path);

}  // namespace usd
