#pragma once

#include <string>
#include <utility>

#include "mjcf_parser/elements/checks.hpp"

namespace mjcf_parser::model::detail {

/// A failed check: the validation error with `message`.
inline CheckResult fail(std::string message) { return std::unexpected(ParseError::validation(std::move(message))); }

}  // namespace mjcf_parser::model::detail
