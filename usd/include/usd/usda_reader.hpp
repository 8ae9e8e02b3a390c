#pragma once

// Reads the text form of a USD layer ("#usda 1.0") into a `Layer`.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "usd/layer.hpp"
#include "usd/parse_error.hpp"

namespace usd {

/// Values (lists, tuples, dictionaries) may nest this deep; one level more is an error.
/// Prims and variants nest as deep as every reader lets its input nest
/// (`tarven_utils::kMaxNestingDepth`). Values keep a limit of their own: no model tree lives
/// in them, and a `Value` is copied, compared and destroyed member by member.
inline constexpr std::size_t kMaxValueNesting = 1000;

/// `file` names the text in errors and becomes the layer's identifier.
std::expected<Layer, ParseError> parse_usda(std::string_view text, const std::string& file);

/// Reads the file, then parses it; a file that cannot be read is an error at 1:1.
std::expected<Layer, ParseError> read_usda_file(const std::filesystem::path& path);

}  // namespace usd
