#pragma once

// Whitespace-separated number lists of inline data and keyframe texts.

#include "mjcf_parser/utils/parse_error.hpp"

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

namespace mjcf_parser::model {

/// Splits at runs of white space and reads each piece; fails with
/// "faild to parse vec from:{piece} {reason}" at the first piece that does not read.
std::expected<std::vector<float>, ParseError> parse_float_list(std::string_view text);
std::expected<std::vector<std::uint32_t>, ParseError> parse_u32_list(std::string_view text);

}  // namespace mjcf_parser::model
