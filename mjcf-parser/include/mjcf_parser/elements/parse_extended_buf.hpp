#pragma once

// The reading entry for one include-expanded MJCF document.

#include "mjcf_parser/elements/mujoco.hpp"
#include "mjcf_parser/utils/parse_error.hpp"

#include <expected>
#include <string_view>

namespace mjcf_parser {

/// Reads `bytes` into the root record (warning once about ignored fields),
/// resolves the default classes, applies them to the model and runs the
/// whole-model checks. The result keeps no `<default>` sections.
std::expected<model::Mujoco, ParseError> parse_extended_buf(std::string_view bytes);

}  // namespace mjcf_parser
