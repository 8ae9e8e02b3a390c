#pragma once

// Where a document stops being UTF-8, for the readers' messages.

#include <cstddef>
#include <optional>
#include <string_view>

namespace mjcf_parser::utils {

/// The 1-based line of the first byte that is not part of well-formed UTF-8, or none
/// for a valid text.
std::optional<std::size_t> first_invalid_utf8_line(std::string_view bytes);

}  // namespace mjcf_parser::utils
